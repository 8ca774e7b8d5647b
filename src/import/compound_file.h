// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kpxml {

namespace xls {
// Ends the reading of a damaged .xls file with kpxml::Error: "Excel文件已损坏或不完整（<what>），
// 无法读取。" The container and the workbook stream inside it say what is wrong the same way.
[[noreturn]] void damaged(const QString &what);
} // namespace xls

// Marks of the compound-file format that the reader and the fuzzer's writer share.
namespace cfb {
inline constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;  // the last sector of a chain
inline constexpr std::uint32_t FreeSector = 0xFFFFFFFF;  // a sector no chain uses
inline constexpr std::uint32_t NoStream = 0xFFFFFFFF;    // no sibling or child in the directory
inline constexpr std::uint32_t HeaderDifatEntries = 109; // sector table sectors named in the header
} // namespace cfb

// A read-only view of a compound file (the container of .xls workbooks): a small file system of
// sectors chained through a table, with a directory of named streams. Every sector number, chain
// and size read from the file is checked against the file itself, so a damaged or hostile file
// ends in a kpxml::Error and never in a crash, a hang or an allocation larger than the file.
class CompoundFile
{
public:
    // The first eight bytes of every compound file.
    static constexpr std::string_view Signature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};
    // Whether the bytes start with the signature.
    static bool hasSignature(const QByteArray &bytes) noexcept;

    // Reads the header, the sector table and the directory. Throws kpxml::Error when the
    // container is damaged.
    explicit CompoundFile(const QByteArray &bytes);

    // The content of the stream with this name directly below the root (names compare without
    // regard to case, as in the container's own rules), or nothing when there is none.
    // Throws kpxml::Error when the stream's sectors are damaged. The content may be a view into
    // the bytes given to the constructor: it is valid as long as they are (this object keeps a
    // share of them, so at least as long as it lives).
    std::optional<QByteArray> rootStream(QStringView name) const;

private:
    struct DirEntry
    {
        QString name;
        std::uint8_t type = 0;
        std::uint32_t left = 0;
        std::uint32_t right = 0;
        std::uint32_t child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    std::vector<std::uint32_t> chain(const std::vector<std::uint32_t> &table, std::uint32_t start,
                                     std::uint64_t limit, std::optional<std::size_t> needed) const;
    QByteArrayView sector(std::uint32_t index) const;
    void readFat();
    void readDirectory(std::uint32_t firstSector);
    QByteArray readRegular(std::uint32_t start, std::uint64_t size) const;
    QByteArray readMini(std::uint32_t start, std::uint64_t size) const;

    QByteArray m_bytes;
    int m_sectorShift = 9;
    std::uint32_t m_sectorSize = 512;
    std::uint64_t m_sectorCount = 0; // sectors that start inside the file
    std::uint32_t m_miniCutoff = 4096;
    std::uint32_t m_firstMiniFatSector = 0;
    std::vector<std::uint32_t> m_fat;
    std::vector<DirEntry> m_dir;
};

} // namespace kpxml
