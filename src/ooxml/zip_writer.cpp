// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ooxml/zip_writer.h"

#include "model/error.h"
#include "ooxml/zip_archive.h"

#include <QString>

#include <zip.h>

#include <cstdio>

namespace kpxml::ooxml {

namespace {

// Builds a zip archive in a libzip memory buffer. add() and copy() only register entries; libzip
// reads their data when finish() closes the archive, so the bytes and the source archives must
// last until then. finish() then reads the buffer back into a QByteArray. The archive handle is
// gone after that, while the buffer is held until the destructor.
[[noreturn]] void fail(const char *reason)
{
    throw Error(QString::fromUtf8(reason));
}

} // namespace

ZipWriter::ZipWriter()
{
    zip_error_t error;
    zip_error_init(&error);
    m_buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (m_buffer)
        m_zip = zip_open_from_source(m_buffer, ZIP_TRUNCATE, &error);
    const QString reason = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    if (!m_zip) {
        // The archive takes over the buffer only when it opens, so after a failure it is freed
        // here.
        if (m_buffer)
            zip_source_free(m_buffer);
        throw Error(reason);
    }
    // The buffer stays ours after zip_close, so that its bytes can be read out.
    zip_source_keep(m_buffer);
}

ZipWriter::~ZipWriter()
{
    // Null after a successful finish(); otherwise the unwritten archive is dropped.
    if (m_zip)
        zip_discard(m_zip);
    // Gives back the reference taken with zip_source_keep().
    zip_source_free(m_buffer);
}

void ZipWriter::failed() const
{
    fail(zip_strerror(m_zip));
}

// Takes over `data`: the archive owns it once added, and it is freed here when adding fails. A
// null source is reported with the error libzip left in the archive.
std::uint64_t ZipWriter::addSource(const std::string &name, zip_source *data)
{
    if (!data)
        failed();
    const zip_int64_t index = zip_file_add(m_zip, name.c_str(), data, ZIP_FL_ENC_GUESS);
    if (index < 0) {
        zip_source_free(data);
        failed();
    }
    return static_cast<std::uint64_t>(index);
}

void ZipWriter::add(const std::string &name, const QByteArray &data, const ZipEntryOptions &options)
{
    // Stored before the source is made, so that the pointer given to libzip stays valid. When the
    // vector grows, the QByteArray objects move but their bytes stay in place.
    m_entries.push_back(data);
    const QByteArray &kept = m_entries.back();
    const std::uint64_t index = addSource(
        name,
        zip_source_buffer(m_zip, kept.constData(), static_cast<zip_uint64_t>(kept.size()), 0));
    if (options.compression != ZipCompression::Default
        && zip_set_file_compression(m_zip, index,
                                    options.compression == ZipCompression::Store ? ZIP_CM_STORE
                                                                                 : ZIP_CM_DEFLATE,
                                    static_cast<zip_uint32_t>(options.level))
            != 0)
        failed();
    if (options.modificationTime
        && zip_file_set_mtime(m_zip, index, static_cast<time_t>(*options.modificationTime), 0) != 0)
        failed();
    if (!options.password.empty()
        && zip_file_set_encryption(m_zip, index, ZIP_EM_TRAD_PKWARE, options.password.c_str()) != 0)
        failed();
}

void ZipWriter::copy(const ZipArchive &source, std::uint64_t index)
{
    // start 0 and length -1: the entry's compressed data as it is, CRC and all.
    addSource(source.entryName(index), zip_source_zip(m_zip, source.handle(), index, 0, 0, -1));
}

QByteArray ZipWriter::finish()
{
    // Asked before zip_close(), which frees the handle on success.
    const bool empty = zip_get_num_entries(m_zip, 0) == 0;
    // A failed close leaves the archive open, so failed() can still read its error and the
    // destructor discards it.
    if (zip_close(m_zip) != 0)
        failed();
    m_zip = nullptr;
    m_entries.clear();
    // libzip writes no archive without entries: it removes what there was.
    if (empty)
        return {};
    if (zip_source_open(m_buffer) != 0)
        fail(zip_error_strerror(zip_source_error(m_buffer)));
    QByteArray bytes;
    // The size is the position at the buffer's end. A failed step makes it -1, which skips the
    // rest, and a short read counts as a failure too.
    bool ok = zip_source_seek(m_buffer, 0, SEEK_END) == 0;
    const zip_int64_t size = ok ? zip_source_tell(m_buffer) : -1;
    ok = size >= 0 && zip_source_seek(m_buffer, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<qsizetype>(size));
        ok = zip_source_read(m_buffer, bytes.data(), static_cast<zip_uint64_t>(size)) == size;
    }
    zip_source_close(m_buffer);
    if (!ok)
        throw Error(QStringLiteral("内存不足"));
    return bytes;
}

} // namespace kpxml::ooxml
