// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A zip archive built in memory, entry by entry: new entries from bytes, or entries of an open
// archive copied as they are stored. finish() gives the archive's bytes, which the caller then
// writes in one piece (an atomic replace, a fuzz input, a test's workbook).

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct zip;
struct zip_source;

namespace kpxml::ooxml {

class ZipArchive;

enum class ZipCompression {
    Default, // libzip's choice (deflate at its default level)
    Store,
    Deflate // at ZipEntryOptions::level (1 fastest .. 9 smallest)
};

struct ZipEntryOptions
{
    ZipCompression compression = ZipCompression::Default;
    int level = 0;
    std::optional<std::int64_t> modificationTime; // the time now when not given
    // Encrypts the entry when not empty, with the traditional PKWARE method: libzip does that
    // itself, where AES needs a crypto library the Windows build's libzip is made without.
    std::string password;
};

class ZipWriter
{
public:
    // Every failure throws kpxml::Error with libzip's words (or "内存不足") as its whole message,
    // for the caller to put into a sentence that names the file.
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // A name already added is refused. The bytes are shared, not copied, until finish().
    void add(const std::string &name, const QByteArray &data, const ZipEntryOptions &options = {});
    // Entry `index` of `source` as it is stored (compressed data, CRC and time), not inflated
    // again. `source` stays open until finish().
    void copy(const ZipArchive &source, std::uint64_t index);

    // The archive's bytes (none for an archive without entries); the writer takes no more
    // entries after it.
    QByteArray finish();

private:
    [[noreturn]] void failed() const;
    std::uint64_t addSource(const std::string &name, zip_source *data);

    zip_source *m_buffer = nullptr; // the archive's bytes, kept after the archive is closed
    zip *m_zip = nullptr;
    std::vector<QByteArray> m_entries; // the bytes libzip reads at finish()
};

} // namespace kpxml::ooxml
