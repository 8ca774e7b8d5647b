// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Cell places, ranges and references as a worksheet writes them: "B4" in a cell's r attribute,
// "D4:D1001 E4:E1001" in a sqref, "'sheet'!$A$1:$A$5" in a drop-down's source.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

namespace kpxml::ooxml {

// The largest worksheet the spreadsheet programs make: rows 1..1048576, columns A..XFD.
inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;

// Row and column from 0.
struct CellPlace
{
    int row = 0;
    int col = 0;
};

// A cell's r attribute "A1".."XFD1048576": column letters in capitals, then the row without
// leading zeros. Nothing for anything else ("a1", "A01", "$A$1", "XFE1").
std::optional<CellPlace> parseCellRef(std::string_view ref) noexcept;
// A row's r attribute 1..1048576 (no sign, no leading zero), returned from 0.
std::optional<int> parseRowNumber(std::string_view text) noexcept;

// "A" for 0, "Z" for 25, "AA" for 26.
QByteArray columnLetters(int col);

// Rows and columns from 0, both ends included.
struct CellRange
{
    int firstRow = 0;
    int firstCol = 0;
    int lastRow = 0;
    int lastCol = 0;
    bool contains(int row, int col) const
    {
        return row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
    }
};

// "B4", "$A$1", "a1:c3", "$A$5:$A$1" (the corners in either order); nothing for anything else.
std::optional<CellRange> parseRange(QStringView text);
// A sqref: ranges separated by blanks ("D4:D1001 E4:E1001"); those that do not parse are left out.
std::vector<CellRange> parseRangeList(QStringView text);

// A reference to a range, with the sheet's name when it names one: "sfzjlx!$A$1:$A$5",
// "'2-发票明细信息'!$C$1:$C$9" ('' inside quotes stands for one '), "$A$1:$A$5", "=$A$1".
struct RangeReference
{
    QString sheet; // empty: the sheet the reference stands on
    CellRange range;
};
std::optional<RangeReference> parseRangeReference(QStringView text);

} // namespace kpxml::ooxml
