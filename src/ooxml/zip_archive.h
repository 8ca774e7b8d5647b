// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A zip archive opened read-only over bytes in memory, for listing its entries, inflating one of
// them with a cap, and handing libzip the archive to copy entries from without inflating them.

#include "model/error.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct zip;
struct zip_file;

namespace kpxml::ooxml {

// An entry that inflates to more than the reader allows.
class PartTooLarge : public Error
{
public:
    using Error::Error;
};

// Bytes that are no readable zip. reason(): libzip's words, or empty for an archive without
// entries (libzip takes an empty buffer for one).
class NotAZip : public Error
{
public:
    explicit NotAZip(const QString &reason);
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

// Closes an entry opened for reading (zip_fopen_index), for a std::unique_ptr.
struct ZipFileCloser
{
    void operator()(zip_file *file) const noexcept;
};

// What the archive's directory says of an entry.
struct ZipEntryFacts
{
    std::optional<std::uint64_t> size; // inflated, when the archive gives it
    std::uint32_t crc = 0;
    std::uint16_t method = 0; // the compression method
    bool encrypted = false;
    bool methodSupported = true; // libzip can inflate it
};

// An entry opened for reading in pieces, inflated or as stored.
class ZipEntryReader
{
public:
    explicit ZipEntryReader(zip_file *file)
        : m_file(file)
    {
    }
    // Up to `size` bytes into `buffer`: how many, 0 at the end, -1 when the entry is damaged
    // (errorText() says how).
    std::int64_t read(void *buffer, std::uint64_t size);
    QString errorText() const;
    // The same in the reader's own words where the fault is a common one (a wrong CRC, a size
    // other than the directory's, damaged compressed data).
    QString faultText() const;

private:
    std::unique_ptr<zip_file, ZipFileCloser> m_file;
};

class ZipArchive
{
public:
    // Throws NotAZip (its message names no file) when the bytes are no readable zip.
    explicit ZipArchive(const QByteArray &bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    std::uint64_t entryCount() const;
    std::string entryName(std::uint64_t index) const;
    // The index of a part, names compared without regard to case as package parts are.
    std::optional<std::uint64_t> indexOf(const std::string &name) const;
    // The inflated size the archive claims; 0 when it gives none.
    std::uint64_t claimedSize(std::uint64_t index) const;
    // The entry's modification time as the archive stores it.
    std::int64_t modificationTime(std::uint64_t index) const;
    // Nothing when the directory entry cannot be read.
    std::optional<ZipEntryFacts> facts(std::uint64_t index) const;
    // The entry opened for reading, inflated or (stored) its bytes as the archive keeps them;
    // nothing when libzip cannot open it (errorText() says why).
    std::optional<ZipEntryReader> open(std::uint64_t index, bool stored = false) const;
    QString errorText() const;
    // The whole entry inflated, its CRC checked as libzip reads it. Throws kpxml::Error when it is
    // damaged, encrypted or larger than maxBytes (PartTooLarge).
    QByteArray read(std::uint64_t index, std::uint64_t maxBytes) const;

    zip *handle() const { return m_zip; }

private:
    QByteArray m_bytes; // libzip reads from this buffer while the archive is open
    zip *m_zip = nullptr;
};

} // namespace kpxml::ooxml
