// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ooxml/zip_archive.h"

#include "model/error.h"
#include "ooxml/package.h"

#include <zip.h>

#include <algorithm>
#include <memory>

namespace kpxml::ooxml {

// Reads zip archives through libzip, with one archive handle that the ZipArchive methods share.
// The constructor opens it over the bytes in memory and the destructor discards it; entries are
// addressed by index in between. read() combines the others: facts() to refuse an entry early,
// open() to get a ZipEntryReader, then a loop that inflates it piece by piece under a cap. The
// reader owns its open entry and closes it through this deleter.
void ZipFileCloser::operator()(zip_file *file) const noexcept
{
    zip_fclose(file);
}

// An empty reason selects the message for an archive without entries, which is how the ZipArchive
// constructor reports that case.
NotAZip::NotAZip(const QString &reason)
    : Error(reason.isEmpty()
                ? QStringLiteral("不是有效的xlsx工作簿（压缩包是空的）")
                : QStringLiteral("不是有效的xlsx工作簿，无法作为压缩包打开（%1）").arg(reason))
    , m_reason(reason)
{
}

ZipArchive::ZipArchive(const QByteArray &bytes)
    : m_bytes(bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: it belongs to m_bytes, which shares the caller's
    // data and keeps it alive.
    zip_source_t *source = zip_source_buffer_create(
        m_bytes.constData(), static_cast<zip_uint64_t>(m_bytes.size()), 0, &error);
    if (source) {
        // Once opened, the archive owns the source. After a failure it is still ours and has to be
        // freed here.
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!m_zip)
            zip_source_free(source);
    }
    // Copied before zip_error_fini(), which releases the text.
    const QString reason = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    if (!m_zip)
        throw NotAZip(reason);
    if (zip_get_num_entries(m_zip, 0) <= 0) {
        // A constructor that throws gets no destructor call, so the handle is released here.
        zip_discard(m_zip);
        throw NotAZip(QString());
    }
}

ZipArchive::~ZipArchive()
{
    zip_discard(m_zip);
}

std::uint64_t ZipArchive::entryCount() const
{
    return static_cast<std::uint64_t>(zip_get_num_entries(m_zip, 0));
}

std::string ZipArchive::entryName(std::uint64_t index) const
{
    // The raw flag gives the name's bytes as stored, without conversion to UTF-8. An index without
    // a name gives an empty string.
    const char *name = zip_get_name(m_zip, index, ZIP_FL_ENC_RAW);
    return name ? std::string(name) : std::string();
}

std::optional<std::uint64_t> ZipArchive::indexOf(const std::string &name) const
{
    const zip_int64_t index = zip_name_locate(m_zip, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(index);
}

std::uint64_t ZipArchive::claimedSize(std::uint64_t index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    // libzip fills in only the fields flagged in st.valid, so each one is tested before use. An
    // entry that cannot be looked up gives 0 as well.
    if (zip_stat_index(m_zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return 0;
    return st.size;
}

std::int64_t ZipArchive::modificationTime(std::uint64_t index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_MTIME))
        return 0;
    return static_cast<std::int64_t>(st.mtime);
}

std::optional<ZipEntryFacts> ZipArchive::facts(std::uint64_t index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, index, 0, &st) != 0)
        return std::nullopt;
    ZipEntryFacts facts;
    if (st.valid & ZIP_STAT_SIZE)
        facts.size = st.size;
    if (st.valid & ZIP_STAT_CRC)
        facts.crc = st.crc;
    if (st.valid & ZIP_STAT_COMP_METHOD) {
        facts.method = static_cast<std::uint16_t>(st.comp_method);
        // The 0 asks about decompressing, not compressing.
        facts.methodSupported = zip_compression_method_supported(st.comp_method, 0) != 0;
    }
    facts.encrypted =
        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    return facts;
}

std::optional<ZipEntryReader> ZipArchive::open(std::uint64_t index, bool stored) const
{
    zip_file_t *file = zip_fopen_index(m_zip, index, stored ? ZIP_FL_COMPRESSED : 0);
    if (!file)
        return std::nullopt;
    return ZipEntryReader(file);
}

QString ZipArchive::errorText() const
{
    // The text of the archive's latest error, so it has to be fetched before another call on the
    // handle replaces it.
    return QString::fromUtf8(zip_strerror(m_zip));
}

std::int64_t ZipEntryReader::read(void *buffer, std::uint64_t size)
{
    return zip_fread(m_file.get(), buffer, size);
}

QString ZipEntryReader::errorText() const
{
    return QString::fromUtf8(zip_file_strerror(m_file.get()));
}

QString ZipEntryReader::faultText() const
{
    switch (zip_error_code_zip(zip_file_get_error(m_file.get()))) {
    case ZIP_ER_CRC:
        return QStringLiteral("校验码不符");
    case ZIP_ER_INCONS:
        return QStringLiteral("实际大小与记录不符");
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("压缩数据有误");
    default:
        return errorText();
    }
}

QByteArray ZipArchive::read(std::uint64_t index, std::uint64_t maxBytes) const
{
    const QString part = partLabel(entryName(index));
    const std::optional<ZipEntryFacts> entry = facts(index);
    if (!entry)
        throw Error(QStringLiteral("无法读取部件%1").arg(part));
    if (entry->encrypted)
        throw Error(QStringLiteral("部件%1已加密").arg(part));
    const QString tooLarge = QStringLiteral("部件%1过大").arg(part);
    // A claim above the cap is refused without inflating anything. A missing or too small claim
    // gets past this and is caught in the loop.
    if (entry->size && *entry->size > maxBytes)
        throw PartTooLarge(tooLarge);
    std::optional<ZipEntryReader> file = open(index);
    if (!file)
        throw Error(QStringLiteral("无法打开部件%1（%2）").arg(part, errorText()));
    // The claimed size is only a hint: the part is read until it ends, never beyond the cap.
    QByteArray out;
    // Room is reserved for no more than the cap plus one byte, whatever size the directory claims.
    out.reserve(static_cast<qsizetype>(std::min<std::uint64_t>(entry->size.value_or(0), maxBytes))
                + 1);
    char buffer[64 * 1024];
    for (;;) {
        const std::int64_t got = file->read(buffer, sizeof buffer);
        if (got < 0)
            throw Error(QStringLiteral("部件%1已损坏（%2）").arg(part, file->faultText()));
        if (got == 0)
            break;
        // Tested before appending, so `out` never grows past the cap. With a cap of 100000, pieces
        // of 65536 and 40000 bytes make 105536 and the second one throws; exactly 100000 bytes
        // would pass.
        if (static_cast<std::uint64_t>(out.size()) + static_cast<std::uint64_t>(got) > maxBytes)
            throw PartTooLarge(tooLarge);
        out.append(buffer, static_cast<qsizetype>(got));
    }
    return out;
}

} // namespace kpxml::ooxml
