// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Structure-aware fuzzing of the .xls reader. Random bytes almost never keep a compound file's
// sector chains consistent, so a byte-level fuzzer spends its time on the container. Here an input
// is the workbook stream itself (a whole .xls seed is taken apart on its first mutation), the
// mutator changes its BIFF records (lengths, counts, indices, CONTINUE splits, the 1904 flag, the
// links from cells to XF records and from XF records to FORMAT records), keeps each worksheet's
// position in its BOUNDSHEET record true, and every run wraps the stream in a valid compound file.
#include "fuzz_import.h"
#include "import/biff_records.h"
#include "import/compound_file.h"
#include "import/xls_reader.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t *data, std::size_t size, std::size_t maxSize);

namespace {

using Rng = std::minstd_rand;

std::size_t below(Rng &rng, std::size_t n)
{
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
}

template<typename T>
void put(std::string &s, std::size_t at, T value)
{
    if (at + sizeof(T) <= s.size())
        qToLittleEndian<T>(value, s.data() + at);
}

template<typename T>
T get(const std::string &s, std::size_t at)
{
    return at + sizeof(T) <= s.size() ? qFromLittleEndian<T>(s.data() + at) : T(0);
}

// ---- The compound file around a stream ------------------------------------------------------

constexpr std::uint32_t SectorSize = 512;
using namespace kpxml::cfb;
constexpr std::uint32_t FatSector = 0xFFFFFFFD;
// Streams under this size live in the mini stream; this writer pads them to it instead.
constexpr std::size_t MiniCutoff = 4096;

void directoryEntry(std::string &dir, std::size_t at, const char16_t *name, std::uint8_t type,
                    std::uint32_t child, std::uint32_t start, std::uint32_t size)
{
    std::size_t chars = 0;
    for (; name[chars]; ++chars)
        put<std::uint16_t>(dir, at + chars * 2, name[chars]);
    put<std::uint16_t>(dir, at + 0x40, static_cast<std::uint16_t>((chars + 1) * 2));
    dir[at + 0x42] = static_cast<char>(type);
    dir[at + 0x43] = 1; // black
    put<std::uint32_t>(dir, at + 0x44, NoStream);
    put<std::uint32_t>(dir, at + 0x48, NoStream);
    put<std::uint32_t>(dir, at + 0x4C, child);
    put<std::uint32_t>(dir, at + 0x74, start);
    put<std::uint32_t>(dir, at + 0x78, size);
}

// A version 3 compound file (512-byte sectors) whose root holds one stream named Workbook.
// Sectors: the sector table, the directory, then the stream. Empty when it does not fit in a
// table listed in the header alone.
QByteArray compoundFile(QByteArray stream)
{
    if (stream.size() < qsizetype(MiniCutoff))
        stream.append(qsizetype(MiniCutoff) - stream.size(), '\0');
    const auto dataSectors =
        static_cast<std::uint32_t>((stream.size() + SectorSize - 1) / SectorSize);
    std::uint32_t fatSectors = 1;
    while (fatSectors * (SectorSize / 4) < fatSectors + 1 + dataSectors)
        ++fatSectors;
    if (fatSectors > HeaderDifatEntries)
        return {};
    const std::uint32_t dirSector = fatSectors;
    const std::uint32_t firstData = dirSector + 1;

    std::string header(SectorSize, '\0');
    header.replace(0, kpxml::CompoundFile::Signature.size(), kpxml::CompoundFile::Signature);
    put<std::uint16_t>(header, 0x18, 0x003E);
    put<std::uint16_t>(header, 0x1A, 3);
    put<std::uint16_t>(header, 0x1C, 0xFFFE);
    put<std::uint16_t>(header, 0x1E, 9);
    put<std::uint16_t>(header, 0x20, 6);
    put<std::uint32_t>(header, 0x2C, fatSectors);
    put<std::uint32_t>(header, 0x30, dirSector);
    put<std::uint32_t>(header, 0x38, MiniCutoff);
    put<std::uint32_t>(header, 0x3C, EndOfChain);
    put<std::uint32_t>(header, 0x44, EndOfChain);
    for (std::uint32_t i = 0; i < HeaderDifatEntries; ++i)
        put<std::uint32_t>(header, 0x4C + i * 4, i < fatSectors ? i : FreeSector);

    std::string fat(std::size_t(fatSectors) * SectorSize, '\xFF');
    for (std::uint32_t i = 0; i < fatSectors; ++i)
        put<std::uint32_t>(fat, i * 4, FatSector);
    put<std::uint32_t>(fat, dirSector * 4, EndOfChain);
    for (std::uint32_t i = 0; i < dataSectors; ++i)
        put<std::uint32_t>(fat, (firstData + i) * 4,
                           i + 1 < dataSectors ? firstData + i + 1 : EndOfChain);

    std::string dir(SectorSize, '\0');
    directoryEntry(dir, 0, u"Root Entry", 5, 1, EndOfChain, 0);
    directoryEntry(dir, 128, u"Workbook", 2, NoStream, firstData,
                   static_cast<std::uint32_t>(stream.size()));
    for (std::size_t at = 256; at < SectorSize; at += 128) {
        put<std::uint32_t>(dir, at + 0x44, NoStream);
        put<std::uint32_t>(dir, at + 0x48, NoStream);
        put<std::uint32_t>(dir, at + 0x4C, NoStream);
    }

    QByteArray out = QByteArray::fromStdString(header + fat + dir);
    out += stream;
    out.append(qsizetype(dataSectors) * SectorSize - stream.size(), '\0');
    return out;
}

// ---- The records of a workbook stream -------------------------------------------------------

using namespace kpxml::xls; // the record types

struct Record
{
    std::uint16_t type = 0;
    std::string data;
    int id = 0;           // stays with the record while others move
    int sheetTarget = -1; // BOUNDSHEET: the id of the BOF its offset points to
};

std::vector<Record> parseRecords(const std::string &stream)
{
    std::vector<Record> records;
    std::unordered_map<std::size_t, int> idAt; // offset -> id, for the BOUNDSHEET records' targets
    std::size_t pos = 0;
    int nextId = 0;
    while (pos + 4 <= stream.size()) {
        Record r;
        r.type = get<std::uint16_t>(stream, pos);
        const std::size_t length =
            std::min<std::size_t>(get<std::uint16_t>(stream, pos + 2), stream.size() - pos - 4);
        r.data = stream.substr(pos + 4, length);
        r.id = nextId++;
        idAt.emplace(pos, r.id);
        records.push_back(std::move(r));
        pos += 4 + length;
    }
    for (Record &r : records) {
        if (r.type != RecBoundSheet || r.data.size() < 4)
            continue;
        if (const auto target = idAt.find(get<std::uint32_t>(r.data, 0)); target != idAt.end())
            r.sheetTarget = target->second;
    }
    return records;
}

std::string serialize(std::vector<Record> &records, bool relink)
{
    // Where each record will start, by id. A map rather than a search per BOUNDSHEET: a stream of a
    // few hundred kilobytes holds tens of thousands of records, and the mutator runs once per input.
    std::unordered_map<int, std::size_t> starts;
    starts.reserve(records.size());
    std::size_t pos = 0;
    for (Record &r : records) {
        if (r.data.size() > 0xFFFF)
            r.data.resize(0xFFFF);
        starts.emplace(r.id, pos);
        pos += 4 + r.data.size();
    }
    if (relink) {
        for (Record &r : records) {
            if (r.sheetTarget < 0)
                continue;
            if (const auto target = starts.find(r.sheetTarget); target != starts.end())
                put<std::uint32_t>(r.data, 0, static_cast<std::uint32_t>(target->second));
        }
    }
    std::string out;
    out.reserve(pos);
    for (const Record &r : records) {
        char head[4];
        qToLittleEndian<std::uint16_t>(r.type, head);
        qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(r.data.size()), head + 2);
        out.append(head, 4);
        out += r.data;
    }
    return out;
}

constexpr std::array<std::uint32_t, 16> Integers = {
    0,      1,      2,      3,       0x7F,       0x80,       0xFF,       0x100,
    0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF,
};

const std::array<double, 20> Doubles = {
    1e20,
    -1e20,
    3000000,
    -2000,
    2958465.5,
    2958466,
    2957003,
    1462,
    60,
    61,
    0.5,
    -0.0,
    1e308,
    4294967296.0,
    18446744073709551616.0,
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::denorm_min(),
    9.99999999999999e14,
    0.1,
};

// Number formats that show dates, that do not, and custom ids.
constexpr std::array<std::uint16_t, 10> FormatIds = {0, 14, 15, 22, 45, 47, 49, 164, 165, 0xFFFF};

bool isCell(std::uint16_t type)
{
    return type == RecNumber || type == RecRk || type == RecLabelSst || type == RecMulRk
        || type == RecFormula || type == RecBoolErr || type == RecLabel;
}

std::string cellHead(std::uint16_t row, std::uint16_t col, std::uint16_t xf)
{
    std::string s(6, '\0');
    put<std::uint16_t>(s, 0, row);
    put<std::uint16_t>(s, 2, col);
    put<std::uint16_t>(s, 4, xf);
    return s;
}

std::string doubleBytes(double v)
{
    std::string s(8, '\0');
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    put<std::uint64_t>(s, 0, bits);
    return s;
}

// Indices of the records for which `want` holds.
template<typename Pred>
std::vector<std::size_t> where(const std::vector<Record> &records, Pred want)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (want(records[i]))
            out.push_back(i);
    }
    return out;
}

std::size_t pick(const std::vector<std::size_t> &from, Rng &rng)
{
    return from[below(rng, from.size())];
}

// A record of a kind the reader treats specially, with awkward contents.
Record newRecord(Rng &rng, const std::vector<Record> &records, int id)
{
    Record r;
    r.id = id;
    const auto row = static_cast<std::uint16_t>(
        below(rng, 4) == 0 ? Integers[below(rng, Integers.size())] : below(rng, 8));
    const auto col = static_cast<std::uint16_t>(
        below(rng, 4) == 0 ? Integers[below(rng, Integers.size())] : below(rng, 16));
    const std::size_t xfCount =
        where(records, [](const Record &x) { return x.type == RecXf; }).size();
    const auto xf = static_cast<std::uint16_t>(below(rng, xfCount + 2));
    switch (below(rng, 8)) {
    case 0:
        r.type = RecNumber;
        r.data = cellHead(row, col, xf) + doubleBytes(Doubles[below(rng, Doubles.size())]);
        break;
    case 1:
        r.type = RecLabelSst;
        r.data = cellHead(row, col, xf) + std::string(4, '\0');
        put<std::uint32_t>(r.data, 6, Integers[below(rng, Integers.size())]);
        break;
    case 2: {
        r.type = RecMulRk;
        const std::size_t cells = 1 + below(rng, 300);
        r.data = cellHead(row, col, xf).substr(0, 4);
        for (std::size_t i = 0; i < cells; ++i) {
            std::string cell(6, '\0');
            put<std::uint16_t>(cell, 0, xf);
            put<std::uint32_t>(cell, 2, static_cast<std::uint32_t>(rng()));
            r.data += cell;
        }
        r.data += std::string(2, '\xFF');
        break;
    }
    case 3: // a formula with a text result, and the text
        r.type = RecFormula;
        r.data =
            cellHead(row, col, xf) + std::string("\0\0\0\0\0\0\xFF\xFF", 8) + std::string(8, '\0');
        break;
    case 4: {
        r.type = below(rng, 2) == 0 ? RecString : RecLabel;
        const std::size_t count = below(rng, 2) == 0 ? 0xFFFF : below(rng, 600);
        std::string text(3, '\0');
        put<std::uint16_t>(text, 0, static_cast<std::uint16_t>(count));
        text[2] = static_cast<char>(below(rng, 2));
        text.append(std::min<std::size_t>(count, 8000), 'x');
        r.data = (r.type == RecLabel ? cellHead(row, col, xf) : std::string()) + text;
        break;
    }
    case 5:
        r.type = RecWindow1;
        r.data = std::string(18, '\0');
        put<std::uint16_t>(r.data, 10,
                           static_cast<std::uint16_t>(Integers[below(rng, Integers.size())]));
        break;
    case 6:
        r.type = RecXf;
        r.data = std::string(20, '\0');
        put<std::uint16_t>(r.data, 2, FormatIds[below(rng, FormatIds.size())]);
        break;
    default: {
        r.type = RecFormat;
        static constexpr const char *Codes[] = {"yyyy-mm-dd", "0.00",    "[h]:mm",
                                                "\"d\"0",     "General", "m/d"};
        const std::string code = Codes[below(rng, std::size(Codes))];
        r.data = std::string(5, '\0');
        put<std::uint16_t>(r.data, 0, FormatIds[below(rng, FormatIds.size())]);
        put<std::uint16_t>(r.data, 2, static_cast<std::uint16_t>(code.size()));
        r.data += code;
        break;
    }
    }
    return r;
}

void mutateRecords(std::vector<Record> &records, Rng &rng, int &nextId)
{
    if (records.empty()) {
        records.push_back(newRecord(rng, records, nextId++));
        return;
    }
    Record &any = records[below(rng, records.size())];
    switch (below(rng, 14)) {
    case 0: { // bytes of one record
        const std::size_t size = any.data.size();
        any.data.resize(size + 64);
        any.data.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t *>(any.data.data()), size,
                                         any.data.size()));
        break;
    }
    case 1: { // a count, index, length or flag of a record
        if (any.data.empty())
            break;
        const std::size_t at = below(rng, any.data.size());
        const std::uint32_t v = Integers[below(rng, Integers.size())];
        switch (below(rng, 3)) {
        case 0:
            any.data[at] = static_cast<char>(v);
            break;
        case 1:
            put<std::uint16_t>(any.data, at & ~std::size_t(1), static_cast<std::uint16_t>(v));
            break;
        default:
            put<std::uint32_t>(any.data, at & ~std::size_t(1), v);
            break;
        }
        break;
    }
    case 2: { // a cell's row, column, format or value
        const auto cells = where(records, [](const Record &r) { return isCell(r.type); });
        if (cells.empty())
            break;
        Record &cell = records[pick(cells, rng)];
        const std::size_t field = below(rng, 4);
        if (field < 3)
            put<std::uint16_t>(
                cell.data, field * 2,
                static_cast<std::uint16_t>(
                    below(rng, 2) == 0 ? below(rng, 24) : Integers[below(rng, Integers.size())]));
        else if ((cell.type == RecNumber || cell.type == RecFormula)
                 && cell.data.size() >= 6) // not cut short
            cell.data.replace(6, std::min<std::size_t>(8, cell.data.size() - 6),
                              doubleBytes(Doubles[below(rng, Doubles.size())]));
        else
            put<std::uint32_t>(cell.data, 6, Integers[below(rng, Integers.size())]);
        break;
    }
    case 3: // a record cut short or grown
        if (below(rng, 2) == 0)
            any.data.resize(below(rng, any.data.size() + 1));
        else
            any.data.append(1 + below(rng, 16), static_cast<char>(below(rng, 2) == 0 ? 0 : rng()));
        break;
    case 4: { // a record split by a CONTINUE, with or without a fresh option byte
        if (any.data.size() < 2)
            break;
        const std::size_t at = 1 + below(rng, any.data.size() - 1);
        Record rest;
        rest.type = RecContinue;
        rest.id = nextId++;
        rest.data = any.data.substr(at);
        if (below(rng, 2) == 0)
            rest.data.insert(rest.data.begin(), static_cast<char>(below(rng, 2)));
        any.data.resize(at);
        const auto place = std::find_if(records.begin(), records.end(),
                                        [&](const Record &r) { return r.id == any.id; });
        records.insert(place + 1, std::move(rest));
        break;
    }
    case 5: { // a record repeated, sometimes many times
        Record copy = any;
        const std::size_t times = below(rng, 4) == 0 ? 1 + below(rng, 512) : 1;
        const std::size_t at = below(rng, records.size() + 1);
        std::vector<Record> copies;
        for (std::size_t i = 0; i < times; ++i) {
            copy.id = nextId++;
            copies.push_back(copy);
        }
        records.insert(records.begin() + std::ptrdiff_t(at), copies.begin(), copies.end());
        break;
    }
    case 6: // a record removed
        records.erase(records.begin() + std::ptrdiff_t(below(rng, records.size())));
        break;
    case 7: // two records swapped
        std::swap(any, records[below(rng, records.size())]);
        break;
    case 8: { // the date system flipped, or set where the workbook had none
        const auto modes = where(records, [](const Record &r) { return r.type == RecDateMode; });
        if (!modes.empty()) {
            Record &mode = records[pick(modes, rng)];
            put<std::uint16_t>(mode.data, 0, get<std::uint16_t>(mode.data, 0) == 0 ? 1 : 0);
        } else {
            Record mode;
            mode.type = RecDateMode;
            mode.id = nextId++;
            mode.data = std::string("\x01\x00", 2);
            records.insert(records.begin() + 1, std::move(mode));
        }
        break;
    }
    case 9: { // an XF record's number format
        const auto xfs = where(records, [](const Record &r) { return r.type == RecXf; });
        const auto formats = where(records, [](const Record &r) { return r.type == RecFormat; });
        if (xfs.empty())
            break;
        std::uint16_t id = FormatIds[below(rng, FormatIds.size())];
        if (!formats.empty() && below(rng, 2) == 0)
            id = get<std::uint16_t>(records[pick(formats, rng)].data, 0);
        put<std::uint16_t>(records[pick(xfs, rng)].data, 2, id);
        break;
    }
    case 10: { // a FORMAT record's number, so that XF records find another code or none
        const auto formats = where(records, [](const Record &r) { return r.type == RecFormat; });
        if (formats.empty())
            break;
        put<std::uint16_t>(records[pick(formats, rng)].data, 0,
                           FormatIds[below(rng, FormatIds.size())]);
        break;
    }
    case 11: { // the SST's counts, or one of its strings' lengths
        const auto ssts = where(records, [](const Record &r) { return r.type == RecSst; });
        if (ssts.empty())
            break;
        Record &sst = records[pick(ssts, rng)];
        put<std::uint32_t>(sst.data, below(rng, 2) == 0 ? 4 : 8 + below(rng, 8),
                           Integers[below(rng, Integers.size())]);
        break;
    }
    default: { // a new record in a random place
        const std::size_t at = 1 + below(rng, records.size());
        records.insert(records.begin() + std::ptrdiff_t(std::min(at, records.size())),
                       newRecord(rng, records, nextId++));
        break;
    }
    }
}

QByteArray workbookFile(const QByteArray &bytes)
{
    return kpxml::CompoundFile::hasSignature(bytes) ? bytes : compoundFile(bytes);
}

std::unique_ptr<kpxml::Sheet> readWrapped(const QByteArray &bytes)
{
    const QByteArray file = workbookFile(bytes);
    if (file.isEmpty())
        return nullptr;
    return kpxml::readXls(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return kpxml::fuzz::fuzzOne(readWrapped, data, size);
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed)
{
    Rng rng(seed);
    std::string stream(reinterpret_cast<const char *>(data), size);
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (kpxml::CompoundFile::hasSignature(bytes)) {
        // A whole .xls seed: from here on only its workbook stream is mutated.
        try {
            const kpxml::CompoundFile file(bytes);
            const auto workbook = file.rootStream(u"Workbook");
            if (!workbook)
                return LLVMFuzzerMutate(data, size, maxSize);
            stream = workbook->toStdString();
        } catch (const kpxml::Error &) {
            return LLVMFuzzerMutate(data, size, maxSize);
        }
    }
    std::vector<Record> records = parseRecords(stream);
    int nextId = static_cast<int>(records.size());
    const std::size_t rounds = 1 + (below(rng, 3) == 0 ? below(rng, 4) : 0);
    for (std::size_t i = 0; i < rounds; ++i)
        mutateRecords(records, rng, nextId);
    // Mostly the worksheets stay where their BOUNDSHEET records say; sometimes not.
    std::string out = serialize(records, below(rng, 16) != 0);
    if (out.size() > maxSize) {
        if (stream.size() > maxSize)
            return LLVMFuzzerMutate(data, std::min(size, maxSize), maxSize);
        out = stream;
    }
    std::memcpy(data, out.data(), out.size());
    return out.size();
}
