// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/cell_reference.h"

#include "import/xlsx_values.h"

#include <QList>

#include <string>

namespace kpxml::einvoice {

namespace {

// Reads cell references by peeling them from the outside in: the "=" and the sheet's name first,
// then the two ends around the colon, then each end as one cell without its "$" and in capitals. A
// part that does not parse makes the whole result nullopt, except in a list, where it is skipped.
// The reverse way, from a column's index to its letters, is separate.
std::optional<xlsx::CellPlace> parsePlace(QStringView text)
{
    std::string ref;
    for (const QChar c : text) {
        if (c == u'$')
            continue;
        // Must come before the cast to char, which would cut a wider character down to an
        // unrelated one.
        if (c.unicode() > 0x7F)
            return std::nullopt;
        ref += static_cast<char>(c.toUpper().unicode());
    }
    return xlsx::parseCellRef(ref);
}

} // namespace

QByteArray columnLetters(int col)
{
    QByteArray out;
    // The letters have no zero digit, hence the n - 1: column 27 starts with n = 28, giving 'B',
    // then n = 1 gives 'A', so "AB".
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        out.prepend(static_cast<char>('A' + (n - 1) % 26));
    return out;
}

std::optional<CellRange> parseRange(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    const auto first = parsePlace(colon < 0 ? text : text.first(colon));
    const auto last = colon < 0 ? first : parsePlace(text.sliced(colon + 1));
    if (!first || !last)
        return std::nullopt;
    CellRange r;
    // The corners may come in either order: "C3:A1" gives the range of "A1:C3", as contains()
    // needs first <= last.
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
    // The last "!" is the separator, since a quoted sheet name may hold one itself.
    const qsizetype bang = text.lastIndexOf(u'!');
    if (bang >= 0) {
        QStringView sheet = text.first(bang);
        if (sheet.size() >= 2 && sheet.startsWith(u'\'') && sheet.endsWith(u'\'')) {
            out.sheet = sheet.sliced(1, sheet.size() - 2).toString();
            out.sheet.replace(QStringLiteral("''"), QStringLiteral("'"));
        } else {
            out.sheet = sheet.toString();
        }
        // An empty name would read as "the same sheet", so "!A1" and "''!A1" are rejected.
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

} // namespace kpxml::einvoice
