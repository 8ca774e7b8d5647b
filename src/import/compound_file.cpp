// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/compound_file.h"

#include "model/error.h"
#include "model/large_pages.h"

#include <QtEndian>

#include <algorithm>

namespace kpxml {

namespace {

constexpr std::uint32_t MaxRegularSector = 0xFFFFFFFA;
using namespace cfb;
constexpr std::uint32_t MiniSectorSize = 64;
constexpr std::size_t DirEntrySize = 128;

constexpr std::uint8_t TypeStream = 2;
constexpr std::uint8_t TypeRoot = 5;

template<typename T>
T readLe(QByteArrayView bytes, std::size_t offset)
{
    return qFromLittleEndian<T>(bytes.data() + offset);
}

// Sector tables are read from sectors that may be cut short at the end of a truncated file;
// the missing part counts as free entries.
void appendTable(std::vector<std::uint32_t> &table, QByteArrayView bytes, std::uint32_t sectorSize)
{
    const std::size_t entries = sectorSize / 4;
    for (std::size_t i = 0; i < entries; ++i) {
        table.push_back(i * 4 + 4 <= static_cast<std::size_t>(bytes.size())
                            ? readLe<std::uint32_t>(bytes, i * 4)
                            : FreeSector);
    }
}

using xls::damaged;

} // namespace

void xls::damaged(const QString &what)
{
    throw Error(QStringLiteral("Excel文件已损坏或不完整（") + what
                + QStringLiteral("），无法读取。"));
}

bool CompoundFile::hasSignature(const QByteArray &bytes) noexcept
{
    return QByteArrayView(bytes).startsWith(
        QByteArrayView(Signature.data(), qsizetype(Signature.size())));
}

CompoundFile::CompoundFile(const QByteArray &bytes)
    : m_bytes(bytes)
{
    if (!hasSignature(m_bytes))
        throw Error(QStringLiteral("文件不是Excel 97-2003工作簿（.xls）。"));
    if (m_bytes.size() < 512)
        damaged(QStringLiteral("文件头不完整"));
    const QByteArrayView header(m_bytes.constData(), 512);
    m_sectorShift = readLe<std::uint16_t>(header, 0x1E);
    if (m_sectorShift != 9 && m_sectorShift != 12)
        damaged(QStringLiteral("扇区大小无效"));
    if (readLe<std::uint16_t>(header, 0x20) != 6)
        damaged(QStringLiteral("小扇区大小无效"));
    m_sectorSize = 1u << m_sectorShift;
    const auto fileSize = static_cast<std::uint64_t>(m_bytes.size());
    // The header fills the whole first sector; sector n starts at (n + 1) * sector size.
    m_sectorCount = fileSize > m_sectorSize ? (fileSize - 1) / m_sectorSize : 0;
    m_miniCutoff = readLe<std::uint32_t>(header, 0x38);
    m_firstMiniFatSector = readLe<std::uint32_t>(header, 0x3C);

    readFat();
    readDirectory(readLe<std::uint32_t>(header, 0x30));
}

QByteArrayView CompoundFile::sector(std::uint32_t index) const
{
    if (index >= m_sectorCount)
        damaged(QStringLiteral("扇区编号超出文件范围"));
    const std::uint64_t offset = (std::uint64_t(index) + 1) << m_sectorShift;
    const std::uint64_t length =
        std::min<std::uint64_t>(m_sectorSize, std::uint64_t(m_bytes.size()) - offset);
    return QByteArrayView(m_bytes.constData() + offset, static_cast<qsizetype>(length));
}

void CompoundFile::readFat()
{
    const QByteArrayView header(m_bytes.constData(), 512);
    const std::uint32_t fatSectors = readLe<std::uint32_t>(header, 0x2C);
    // Each table sector lies inside the file, so a count beyond the file's sectors is a lie
    // and must not size anything.
    if (fatSectors > m_sectorCount)
        damaged(QStringLiteral("扇区分配表的大小超出文件范围"));

    std::vector<std::uint32_t> fatSectorList;
    fatSectorList.reserve(fatSectors);
    auto collect = [&](std::uint32_t entry) {
        if (fatSectorList.size() < fatSectors && entry <= MaxRegularSector)
            fatSectorList.push_back(entry);
    };
    for (std::uint32_t i = 0; i < HeaderDifatEntries; ++i)
        collect(readLe<std::uint32_t>(header, 0x4C + i * 4));

    // Further table locations come in a chain of extra sectors whose last entry names the next.
    std::uint32_t difat = readLe<std::uint32_t>(header, 0x44);
    std::vector<bool> seen(m_sectorCount, false);
    const std::uint32_t perSector = m_sectorSize / 4 - 1;
    while (fatSectorList.size() < fatSectors && difat <= MaxRegularSector) {
        if (difat >= m_sectorCount)
            damaged(QStringLiteral("扇区编号超出文件范围"));
        if (seen[difat])
            damaged(QStringLiteral("扇区链出现循环"));
        seen[difat] = true;
        const QByteArrayView bytes = sector(difat);
        if (static_cast<std::uint32_t>(bytes.size()) < m_sectorSize)
            damaged(QStringLiteral("扇区不完整"));
        for (std::uint32_t i = 0; i < perSector; ++i)
            collect(readLe<std::uint32_t>(bytes, i * 4));
        difat = readLe<std::uint32_t>(bytes, perSector * 4);
    }
    if (fatSectorList.size() < fatSectors)
        damaged(QStringLiteral("扇区分配表不完整"));

    m_fat.reserve(std::size_t(fatSectors) * (m_sectorSize / 4));
    for (std::uint32_t s : fatSectorList)
        appendTable(m_fat, sector(s), m_sectorSize);
}

std::vector<std::uint32_t> CompoundFile::chain(const std::vector<std::uint32_t> &table,
                                               std::uint32_t start, std::uint64_t limit,
                                               std::optional<std::size_t> needed) const
{
    std::vector<std::uint32_t> result;
    if (needed)
        result.reserve(std::min<std::uint64_t>(*needed, limit));
    std::vector<bool> seen(table.size(), false);
    std::uint32_t current = start;
    while (needed ? result.size() < *needed : current != EndOfChain) {
        if (current == EndOfChain || current == FreeSector)
            damaged(QStringLiteral("扇区链过早结束"));
        if (current >= limit || current >= table.size())
            damaged(QStringLiteral("扇区编号超出文件范围"));
        if (seen[current])
            damaged(QStringLiteral("扇区链出现循环"));
        seen[current] = true;
        result.push_back(current);
        current = table[current];
    }
    return result;
}

void CompoundFile::readDirectory(std::uint32_t firstSector)
{
    const std::vector<std::uint32_t> sectors =
        chain(m_fat, firstSector, m_sectorCount, std::nullopt);
    const bool version3 = m_sectorShift == 9;
    for (std::uint32_t s : sectors) {
        const QByteArrayView bytes = sector(s);
        for (std::size_t off = 0; off + DirEntrySize <= static_cast<std::size_t>(bytes.size());
             off += DirEntrySize) {
            const QByteArrayView raw = bytes.sliced(static_cast<qsizetype>(off), DirEntrySize);
            DirEntry e;
            const std::uint16_t nameBytes =
                std::min<std::uint16_t>(readLe<std::uint16_t>(raw, 0x40), 64);
            const int nameChars = nameBytes >= 2 ? nameBytes / 2 - 1 : 0;
            e.name.resize(nameChars);
            for (int i = 0; i < nameChars; ++i)
                e.name[i] = QChar(readLe<std::uint16_t>(raw, static_cast<std::size_t>(i) * 2));
            e.type = static_cast<std::uint8_t>(raw[0x42]);
            e.left = readLe<std::uint32_t>(raw, 0x44);
            e.right = readLe<std::uint32_t>(raw, 0x48);
            e.child = readLe<std::uint32_t>(raw, 0x4C);
            e.start = readLe<std::uint32_t>(raw, 0x74);
            e.size = readLe<std::uint64_t>(raw, 0x78);
            // Files with 512-byte sectors only use the low half of the size; writers leave
            // anything in the high half.
            if (version3)
                e.size &= 0xFFFFFFFFu;
            m_dir.push_back(std::move(e));
        }
    }
    if (m_dir.empty() || m_dir.front().type != TypeRoot)
        damaged(QStringLiteral("目录无效"));
}

std::optional<QByteArray> CompoundFile::rootStream(QStringView name) const
{
    // The children of a storage form a binary tree through their left and right links; walk
    // it with a visited mark so that a linked loop cannot hang the search.
    std::vector<bool> seen(m_dir.size(), false);
    std::vector<std::uint32_t> pending{m_dir.front().child};
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id == NoStream)
            continue;
        if (id >= m_dir.size() || seen[id])
            damaged(QStringLiteral("目录无效"));
        seen[id] = true;
        const DirEntry &e = m_dir[id];
        if (e.type == TypeStream && name.compare(e.name, Qt::CaseInsensitive) == 0) {
            return e.size < m_miniCutoff ? readMini(e.start, e.size) : readRegular(e.start, e.size);
        }
        pending.push_back(e.left);
        pending.push_back(e.right);
    }
    return std::nullopt;
}

QByteArray CompoundFile::readRegular(std::uint32_t start, std::uint64_t size) const
{
    if (size > std::uint64_t(m_bytes.size()))
        damaged(QStringLiteral("数据流长度超出文件大小"));
    const std::size_t count = static_cast<std::size_t>((size + m_sectorSize - 1) >> m_sectorShift);
    const std::vector<std::uint32_t> sectors = chain(m_fat, start, m_sectorCount, count);
    // Writers mostly store a stream in consecutive sectors: then it is a part of the file as it
    // stands, and a copy of it (megabytes for a large sheet) would only cost time.
    const bool consecutive =
        std::adjacent_find(sectors.begin(), sectors.end(),
                           [](std::uint32_t a, std::uint32_t b) { return b != a + 1; })
        == sectors.end();
    if (!sectors.empty() && consecutive) {
        const std::uint64_t offset = (std::uint64_t(sectors.front()) + 1) << m_sectorShift;
        if (offset + size > std::uint64_t(m_bytes.size()))
            damaged(QStringLiteral("数据流不完整"));
        return QByteArray::fromRawData(m_bytes.constData() + offset, static_cast<qsizetype>(size));
    }
    QByteArray out;
    out.reserve(static_cast<qsizetype>(size));
    adviseLargePages(out.data(), static_cast<std::size_t>(size));
    std::uint64_t remaining = size;
    for (std::uint32_t s : sectors) {
        const QByteArrayView bytes = sector(s);
        const auto take = static_cast<qsizetype>(std::min<std::uint64_t>(remaining, m_sectorSize));
        if (bytes.size() < take)
            damaged(QStringLiteral("数据流不完整"));
        out.append(bytes.first(take));
        remaining -= static_cast<std::uint64_t>(take);
    }
    return out;
}

QByteArray CompoundFile::readMini(std::uint32_t start, std::uint64_t size) const
{
    if (size == 0)
        return {};
    // Small streams live in 64-byte pieces of the mini stream, which is the root entry's own
    // content, chained through the mini table.
    const DirEntry &root = m_dir.front();
    const QByteArray miniStream = readRegular(root.start, root.size);
    std::vector<std::uint32_t> miniFat;
    for (std::uint32_t s : chain(m_fat, m_firstMiniFatSector, m_sectorCount, std::nullopt))
        appendTable(miniFat, sector(s), m_sectorSize);

    // The cutoff between small and large streams comes from the file, so a "small" stream may
    // claim any size; it must fit in the mini stream before anything is sized by it.
    if (size > std::uint64_t(miniStream.size()))
        damaged(QStringLiteral("数据流长度超出文件大小"));
    const std::uint64_t miniSectors = std::uint64_t(miniStream.size()) / MiniSectorSize;
    const std::size_t count =
        static_cast<std::size_t>((size + MiniSectorSize - 1) / MiniSectorSize);
    const std::vector<std::uint32_t> pieces = chain(miniFat, start, miniSectors, count);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(size));
    std::uint64_t remaining = size;
    for (std::uint32_t p : pieces) {
        const auto take =
            static_cast<qsizetype>(std::min<std::uint64_t>(remaining, MiniSectorSize));
        out.append(miniStream.constData() + std::size_t(p) * MiniSectorSize, take);
        remaining -= static_cast<std::uint64_t>(take);
    }
    return out;
}

} // namespace kpxml
