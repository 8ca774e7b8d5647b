// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ooxml/cell_reference.h"

#include <QList>

#include <algorithm>
#include <string>

namespace kpxml::ooxml {

namespace {

// Converts between A1 notation and places counted from 0. A reference is taken apart in layers:
// the sheet name comes off, the range splits at its colon, and each corner loses its $ signs and
// is put in capitals before the strict cell parser reads it. A failure in any layer gives nullopt,
// except that a list drops the bad piece and goes on.
std::optional<CellPlace> parsePlace(QStringView text)
{
    std::string ref;
    for (const QChar c : text) {
        if (c == u'$')
            continue;
        // Must come before the cast, which keeps only the low byte: U+0141 would pass as 'A'.
        if (c.unicode() > 0x7F)
            return std::nullopt;
        ref += static_cast<char>(c.toUpper().unicode());
    }
    return parseCellRef(ref);
}

} // namespace

std::optional<CellPlace> parseCellRef(std::string_view ref) noexcept
{
    std::size_t i = 0;
    int col = 0;
    // A fourth letter is left for parseRowNumber, which refuses it.
    while (i < ref.size() && i < 3 && ref[i] >= 'A' && ref[i] <= 'Z') {
        // Letters count from 1 to 26 with no zero: "AA" is 1 * 26 + 1 = 27, index 26.
        col = col * 26 + (ref[i] - 'A' + 1);
        ++i;
    }
    if (i == 0 || col > MaxColumns)
        return std::nullopt;
    const auto row = parseRowNumber(ref.substr(i));
    if (!row)
        return std::nullopt;
    return CellPlace{*row, col - 1};
}

std::optional<int> parseRowNumber(std::string_view text) noexcept
{
    // Seven digits are enough for MaxRows and cannot overflow an int; refusing a leading 0 also
    // rules out row 0.
    if (text.empty() || text.size() > 7 || text[0] == '0')
        return std::nullopt;
    int row = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        row = row * 10 + (c - '0');
    }
    if (row > MaxRows)
        return std::nullopt;
    return row - 1;
}

QByteArray columnLetters(int col)
{
    QByteArray out;
    // The n - 1 maps 1..26 to 0..25: column 27 starts at n = 28, gives B, then n = 1 gives A, so
    // "AB".
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        out.prepend(static_cast<char>('A' + (n - 1) % 26));
    return out;
}

std::optional<CellRange> parseRange(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    const auto first = parsePlace(colon < 0 ? text : text.first(colon));
    // A second colon stays in this corner's text and makes it fail.
    const auto last = colon < 0 ? first : parsePlace(text.sliced(colon + 1));
    if (!first || !last)
        return std::nullopt;
    CellRange r;
    r.firstRow = std::min(first->row, last->row);
    r.lastRow = std::max(first->row, last->row);
    r.firstCol = std::min(first->col, last->col);
    r.lastCol = std::max(first->col, last->col);
    return r;
}

std::vector<CellRange> parseRangeList(QStringView text)
{
    std::vector<CellRange> out;
    for (const QStringView piece : text.split(u' ', Qt::SkipEmptyParts)) {
        if (const auto r = parseRange(piece.trimmed()))
            out.push_back(*r);
    }
    return out;
}

std::optional<RangeReference> parseRangeReference(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u'='))
        text = text.sliced(1).trimmed();
    RangeReference out;
    // The last ! separates, as a quoted sheet name may contain one and a range cannot.
    const qsizetype bang = text.lastIndexOf(u'!');
    if (bang >= 0) {
        QStringView sheet = text.first(bang);
        // The size test stops a lone quote from counting as both the opening and the closing one.
        if (sheet.size() >= 2 && sheet.startsWith(u'\'') && sheet.endsWith(u'\'')) {
            out.sheet = sheet.sliced(1, sheet.size() - 2).toString();
            out.sheet.replace(QStringLiteral("''"), QStringLiteral("'"));
        } else {
            out.sheet = sheet.toString();
        }
        // An empty name would read as the reference's own sheet, so "!A1" is refused.
        if (out.sheet.isEmpty())
            return std::nullopt;
        text = text.sliced(bang + 1);
    }
    const auto range = parseRange(text);
    if (!range)
        return std::nullopt;
    out.range = *range;
    return out;
}

} // namespace kpxml::ooxml
