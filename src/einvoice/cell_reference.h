// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Cell places, ranges and the references of a drop-down's source ("'sheet'!$A$1:$A$5").

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace kpxml::einvoice {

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

// "A" for 0, "Z" for 25, "AA" for 26.
QByteArray columnLetters(int col);

// "B4", "$A$1", "A1:C3", "$A$1:$A$5"; nothing for anything else.
std::optional<CellRange> parseRange(QStringView text);
// A sqref: ranges separated by blanks ("D4:D1001 E4:E1001"); those that do not parse are left out.
std::vector<CellRange> parseRangeList(QStringView text);

// A reference to a range, with the sheet's name when it names one: "sfzjlx!$A$1:$A$5",
// "'2-发票明细信息'!$C$1:$C$9" ('' inside quotes stands for one '), "$A$1:$A$5".
struct RangeReference
{
    QString sheet; // empty: the sheet the reference stands on
    CellRange range;
};
std::optional<RangeReference> parseRangeReference(QStringView text);

} // namespace kpxml::einvoice
