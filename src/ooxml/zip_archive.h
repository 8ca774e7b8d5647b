// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A zip archive opened read-only over bytes in memory, for listing its entries, inflating one of
// them with a cap, and handing libzip the archive to copy entries from without inflating them.

#include "model/error.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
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
    // The whole entry inflated. Throws kpxml::Error when it is damaged, encrypted or larger than
    // maxBytes (PartTooLarge).
    QByteArray read(std::uint64_t index, std::uint64_t maxBytes) const;

    zip *handle() const { return m_zip; }

private:
    QByteArray m_bytes; // libzip reads from this buffer while the archive is open
    zip *m_zip = nullptr;
};

} // namespace kpxml::ooxml
