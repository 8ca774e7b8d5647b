// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "xlsx_package_mutator.h"

#include "model/error.h"
#include "ooxml/zip_archive.h"
#include "ooxml/zip_writer.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Mutates a zipped spreadsheet by the texts inside its parts, so that most edits reach the XML
// readers instead of breaking the container. The input is unpacked into a list of parts, changed
// in one to four rounds that edit either the list or the text of one part, and zipped again into
// the caller's buffer. An input that does not unpack, or a result that does not fit, is handed to
// libFuzzer's byte mutator instead. The extra vocabulary is a global that has to be set before the
// first round, and the choices made here all come from one seeded generator.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t *data, std::size_t size, std::size_t maxSize);

namespace kpxml::fuzz {

namespace {

// A package larger than this once unpacked is mutated byte by byte instead.
constexpr std::uint64_t MaxUnpackedBytes = 8u << 20;
// Checked against the entry count before any content is read.
constexpr std::uint64_t MaxParts = 256;

// One zip entry in memory. Names need not be unique: a mutation may give two parts the same one,
// and the order in the list then decides which of them is packed.
struct Part
{
    std::string name;
    std::string data;
};

using Rng = std::minstd_rand;

// A uniform index in [0, n). For n == 0 it returns 0, which is no valid index into an empty list,
// so callers that index test for emptiness first.
std::size_t below(Rng &rng, std::size_t n)
{
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
}

// On false, `parts` may already hold the entries read before the failure, so the caller must not
// use them.
bool unpack(const std::uint8_t *data, std::size_t size, std::vector<Part> &parts)
{
    try {
        // fromRawData makes no copy, so `data` must stay unchanged while the archive reads; the
        // contents are copied into strings before the buffer is overwritten.
        const ooxml::ZipArchive archive(QByteArray::fromRawData(
            reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
        const std::uint64_t count = archive.entryCount();
        if (count > MaxParts)
            return false;
        std::uint64_t total = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            // The limit is what remains of a budget shared by the whole package: after parts of 3
            // MiB in total, the next one may unpack to 5 MiB.
            const QByteArray content = archive.read(i, MaxUnpackedBytes - total);
            total += static_cast<std::uint64_t>(content.size());
            parts.push_back({archive.entryName(i), content.toStdString()});
        }
        return true;
    } catch (const Error &) {
        return false;
    }
}

// The zip of the parts, each stored or deflated as `deflate` says; empty when libzip refuses.
std::string pack(const std::vector<Part> &parts, bool deflate)
{
    try {
        ooxml::ZipWriter zip;
        ooxml::ZipEntryOptions options;
        options.compression =
            deflate ? ooxml::ZipCompression::Deflate : ooxml::ZipCompression::Store;
        // The fastest deflate level; the somewhat larger result counts against the caller's
        // maxSize.
        options.level = 1;
        for (const Part &part : parts) {
            // The inner try confines a refusal to its own part, so the remaining parts are still
            // added.
            try {
                zip.add(part.name, QByteArray::fromStdString(part.data), options);
            } catch (const Error &) {
                // A name given twice: the first one stays.
            }
        }
        return zip.finish().toStdString();
    } catch (const Error &) {
        return {};
    }
}

// Values that have found faults in readers of numbers, indices, references and texts.
constexpr std::array<std::string_view, 44> Values = {
    "0",          "1",
    "2",          "-1",
    " 1",         " 164 ",
    "\t14\n",     "+1",
    "01",         "1.0",
    "1e20",       "-1e20",
    "1E+308",     "4294967295",
    "4294967296", "18446744073709551616",
    "2147483648", "65535",
    "65536",      "3000000",
    "-2000",      "2958465.99999",
    "2958466",    "60",
    "1462",       "NaN",
    "INF",        "",
    " ",          "true",
    "false",      "A1",
    "XFD1048576", "XFE1",
    "A1048577",   "a1",
    "A0",         "_x0000_",
    "_xD800_",    "_x005F_x0041_",
    "#N/A",       "2026-12-16T08:30:00",
    "yyyy-mm-dd", "0.00%",
};

// Attributes the reader looks at, to put where they were not.
constexpr std::array<std::string_view, 22> Attributes = {
    " r=\"A1\"",
    " r=\"1\"",
    " t=\"s\"",
    " t=\"n\"",
    " t=\"str\"",
    " t=\"inlineStr\"",
    " t=\"b\"",
    " t=\"e\"",
    " t=\"d\"",
    " s=\"1\"",
    " s=\" 1\"",
    " s=\"4294967296\"",
    " activeTab=\"1\"",
    " activeTab=\" 1\"",
    " date1904=\"1\"",
    " numFmtId=\"14\"",
    " numFmtId=\" 164\"",
    " formatCode=\"yyyy\"",
    " TargetMode=\"External\"",
    " Target=\"/xl/worksheets/sheet1.xml\"",
    " Target=\"../../x.xml\"",
    " xml:space=\"preserve\"",
};

// Elements the reader looks at, to put where they were not.
constexpr std::array<std::string_view, 16> Elements = {
    "<c r=\"A1\" t=\"s\"><v>1e20</v></c>",
    "<c t=\"s\"><v>0</v></c>",
    "<c s=\"1\"><v>3000000</v></c>",
    "<row r=\"1048576\"><c><v>1</v></c></row>",
    "<row>",
    "</row>",
    "<si><t>x</t></si>",
    "<xf numFmtId=\"14\"/>",
    "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>",
    "<workbookPr date1904=\"1\"/>",
    "<workbookView activeTab=\"1\"/>",
    "<f>A1</f>",
    "<is><t>a</t></is>",
    "<v>1</v>",
    "<r><t>a</t></r>",
    "<rPh><t>b</t></rPh>",
};

// The extra vocabulary of the running target.
Vocabulary g_extra;

// One of the mutator's own texts or of the target's.
template<std::size_t N>
std::string_view pick(const std::array<std::string_view, N> &own,
                      std::span<const std::string_view> extra, Rng &rng)
{
    // One draw over both lists makes each text equally likely: with 44 own texts and 10 extra
    // ones, index 44 is extra[0].
    const std::size_t i = below(rng, own.size() + extra.size());
    return i < own.size() ? own[i] : extra[i - own.size()];
}

// [begin, end) of an element that starts at `lt` ('<' of a start tag), or begin == end.
std::pair<std::size_t, std::size_t> elementAt(const std::string &s, std::size_t lt)
{
    std::size_t nameEnd = lt + 1;
    // strchr also matches the terminating null of its set, so a zero byte ends the name as well.
    while (nameEnd < s.size() && !std::strchr(" \t\r\n/>", s[nameEnd]))
        ++nameEnd;
    const std::string name = s.substr(lt + 1, nameEnd - lt - 1);
    const std::size_t close = s.find('>', nameEnd);
    if (name.empty() || close == std::string::npos)
        return {lt, lt};
    if (s[close - 1] == '/')
        return {lt, close + 1};
    // A plain text search without nesting: for <a><a></a></a> the outer tag's span ends after the
    // first </a>.
    const std::size_t endTag = s.find("</" + name + ">", close);
    if (endTag == std::string::npos)
        return {lt, lt};
    // The 3 counts "</" and ">". For <v>1</v> at 0 the end tag is at 4 and the span ends at 4 + 1
    // + 3 = 8.
    return {lt, endTag + name.size() + 3};
}

// Positions of start tags ('<' followed by a name character).
std::vector<std::size_t> startTags(const std::string &s)
{
    std::vector<std::size_t> out;
    for (std::size_t i = s.find('<'); i != std::string::npos && i + 1 < s.size();
         i = s.find('<', i + 1)) {
        // Leaves out end tags, processing instructions, comments and declarations.
        if (!std::strchr("/?!", s[i + 1]))
            out.push_back(i);
    }
    return out;
}

// [begin, end) of every attribute value and every element text.
std::vector<std::pair<std::size_t, std::size_t>> valueSpans(const std::string &s)
{
    // In <c r="A1"><v>5</v></c> the spans are [6, 8) for A1 and [13, 14) for 5. Whitespace between
    // tags counts as text; an empty attribute value gives an empty span, where a replacement
    // becomes an insertion.
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"' && i > 0 && s[i - 1] == '=') {
            const std::size_t end = s.find('"', i + 1);
            if (end == std::string::npos)
                break;
            out.emplace_back(i + 1, end);
            // Continues after the closing quote, which must not be looked at as an opening one.
            i = end;
        } else if (s[i] == '>' && i + 1 < s.size() && s[i + 1] != '<') {
            const std::size_t end = s.find('<', i + 1);
            if (end == std::string::npos)
                break;
            out.emplace_back(i + 1, end);
            // One before the '<', since the loop's increment then lands on it.
            i = end - 1;
        }
    }
    return out;
}

void byteMutate(std::string &s, std::size_t room)
{
    const std::size_t size = s.size();
    // libFuzzer mutates in place and may grow the data up to the given maximum, so the string is
    // enlarged first and then cut to the returned length.
    s.resize(std::max<std::size_t>(size + room, 64));
    s.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t *>(s.data()), size, s.size()));
}

// A case that returns is done; one that breaks found nothing to work on, and the part gets a byte
// mutation at the end instead.
void mutatePart(std::string &s, Rng &rng, std::size_t room)
{
    switch (below(rng, 8)) {
    case 0:
        byteMutate(s, room);
        return;
    case 1:
    case 2: { // a value replaced by an awkward one, or by another value of the part
        const auto spans = valueSpans(s);
        if (spans.empty())
            break;
        const auto [begin, end] = spans[below(rng, spans.size())];
        std::string value;
        if (below(rng, 4) == 0) {
            const auto [b2, e2] = spans[below(rng, spans.size())];
            // Copied out before the replacement, which would shift the offsets in `spans`.
            value = s.substr(b2, e2 - b2);
        } else {
            value = pick(Values, g_extra.values, rng);
            if (below(rng, 8) == 0)
                value.append(below(rng, 4096), 'x'); // long texts
        }
        s.replace(begin, end - begin, value);
        return;
    }
    case 3: { // an element repeated, sometimes many times
        const auto tags = startTags(s);
        if (tags.empty())
            break;
        const auto [begin, end] = elementAt(s, tags[below(rng, tags.size())]);
        if (begin == end)
            break;
        const std::string copy = s.substr(begin, end - begin);
        const std::size_t times = below(rng, 3) == 0 ? 1 + below(rng, 256) : 1;
        // Each copy goes in at the same offset, right behind the original, so `end` stays valid.
        // The 4 MiB cap bounds what up to 256 copies of a large element can add.
        for (std::size_t i = 0; i < times && s.size() + copy.size() < (4u << 20); ++i)
            s.insert(end, copy);
        return;
    }
    case 4: { // an element removed
        const auto tags = startTags(s);
        if (tags.empty())
            break;
        const auto [begin, end] = elementAt(s, tags[below(rng, tags.size())]);
        s.erase(begin, end - begin);
        return;
    }
    case 5: { // an attribute added to a start tag
        const auto tags = startTags(s);
        if (tags.empty())
            break;
        std::size_t at = tags[below(rng, tags.size())] + 1;
        while (at < s.size() && !std::strchr(" \t\r\n/>", s[at]))
            ++at;
        // The insertion point is right behind the tag name and the texts in Attributes start with
        // a space, so <c> becomes <c r="A1">.
        s.insert(at, pick(Attributes, g_extra.attributes, rng));
        return;
    }
    case 6: { // an element put in before another one
        const auto tags = startTags(s);
        if (tags.empty())
            break;
        s.insert(tags[below(rng, tags.size())], pick(Elements, g_extra.elements, rng));
        return;
    }
    default: { // two elements of the part swapped
        const auto tags = startTags(s);
        if (tags.size() < 2)
            break;
        auto a = elementAt(s, tags[below(rng, tags.size())]);
        auto b = elementAt(s, tags[below(rng, tags.size())]);
        if (a.first > b.first)
            std::swap(a, b);
        // With `a` starting first, this rejects elements that were not delimited, the same element
        // drawn twice, and one nested in the other.
        if (a.first == a.second || b.first == b.second || a.second > b.first)
            break;
        const std::string first = s.substr(a.first, a.second - a.first);
        const std::string second = s.substr(b.first, b.second - b.first);
        // The later element is replaced first, so that the offsets of the earlier one still hold.
        s.replace(b.first, b.second - b.first, first);
        s.replace(a.first, a.second - a.first, second);
        return;
    }
    }
    byteMutate(s, room);
}

// Mostly the parts with cells, then the workbook and the styles, then the relationships and the
// content types.
std::size_t choosePart(const std::vector<Part> &parts, Rng &rng)
{
    // The first matching test decides: xl/_rels/workbook.xml.rels contains "workbook.xml" and gets
    // 2 through the inner check, not 5. With weights 8, 8, 5, 5, 2, 2 and 2, a part of weight 8 is
    // drawn in a quarter of the cases.
    std::vector<std::size_t> weights;
    for (const Part &p : parts) {
        const std::string_view n = p.name;
        if (n.find("worksheets/") != std::string_view::npos
            || n.find("sharedStrings") != std::string_view::npos)
            weights.push_back(8);
        else if (n.find("workbook.xml") != std::string_view::npos
                 || n.find("styles") != std::string_view::npos)
            weights.push_back(n.find("_rels") != std::string_view::npos ? 2 : 5);
        else if (n.find(".rels") != std::string_view::npos
                 || n.find("Content_Types") != std::string_view::npos)
            weights.push_back(2);
        else
            weights.push_back(1);
    }
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    return pick(rng);
}

// Needs at least one part and leaves at least one, so rounds can follow each other. Three of the
// 16 draws change the list; the other 13 edit the text of one part.
void mutatePackage(std::vector<Part> &parts, Rng &rng, std::size_t room)
{
    switch (below(rng, 16)) {
    case 0: // a part dropped
        if (parts.size() > 1)
            parts.erase(parts.begin() + std::ptrdiff_t(below(rng, parts.size())));
        return;
    case 1: { // a part's content put in place of another's
        const std::size_t from = below(rng, parts.size());
        parts[below(rng, parts.size())].data = parts[from].data;
        return;
    }
    case 2: { // a part renamed, or stored under two names
        Part &p = parts[below(rng, parts.size())];
        const std::string other = parts[below(rng, parts.size())].name;
        // Taking another part's exact name makes a duplicate, of which packing keeps the first;
        // the added "x" gives a different name instead.
        if (below(rng, 2) == 0)
            p.name = other + (below(rng, 2) == 0 ? "" : "x");
        else
            parts.push_back({"/" + p.name, p.data});
        return;
    }
    default:
        mutatePart(parts[choosePart(parts, rng)].data, rng, room);
        return;
    }
}

} // namespace

std::size_t mutateXlsxPackage(std::uint8_t *data, std::size_t size, std::size_t maxSize,
                              unsigned int seed, const Vocabulary &extra)
{
    g_extra = extra;
    Rng rng(seed);
    std::vector<Part> parts;
    // Even a readable package is mutated as raw bytes once in 32 times, so the zip structure
    // itself is varied too.
    if (!unpack(data, size, parts) || parts.empty() || below(rng, 32) == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    // Three quarters of the calls do one round; the rest do 1 to 4.
    const std::size_t rounds = 1 + (below(rng, 4) == 0 ? below(rng, 4) : 0);
    for (std::size_t i = 0; i < rounds; ++i)
        mutatePackage(parts, rng, std::max<std::size_t>(maxSize / 4, 64));
    const std::string packed = pack(parts, below(rng, 4) != 0);
    // Tested before anything is written, because the fallback needs the original input still in
    // `data`.
    if (packed.empty() || packed.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, packed.data(), packed.size());
    return packed.size();
}

} // namespace kpxml::fuzz
