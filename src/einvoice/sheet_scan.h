// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One pass over a worksheet part of the template: the texts of its rows, its column styles and
// drop-downs, and where in the part's bytes the writer may put new rows and the used range.

#include "ooxml/cell_reference.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kpxml::einvoice {

struct ColumnStyle
{
    int firstCol = 0; // from 0
    int lastCol = 0;
    int style = 0;
};

struct ListValidation
{
    std::vector<ooxml::CellRange> ranges;
    QString source; // formula1: "\"是,否\"", "zjlx", "sfzjlx!$A$1:$A$5", ...
};

struct SheetScan
{
    // Texts of every non-empty cell the scan was asked to keep, by (row, col) from 0.
    std::map<std::pair<int, int>, QString> texts;

    // Only for the sheets kpxml fills.
    std::vector<ColumnStyle> columnStyles;
    std::vector<ListValidation> listValidations;
    std::optional<int> firstDataRow; // a row from 0 at or below the first data row with content
    int lastHeadRow = -1;            // the last row above the data rows that has cells
    int lastHeadCol = -1;            // the rightmost column of those rows' cells
    qsizetype dimensionBegin = -1;   // the <dimension> element's bytes, when the part has one
    qsizetype dimensionEnd = -1;
    qsizetype dimensionInsertAt = -1; // where a <dimension> goes when the part has none
    qsizetype rowsEnd = -1;           // the new rows go here: after the rows above the data rows
    qsizetype tailBegin = -1;       // from here on the part is copied as it is ("</sheetData>…")
    bool sheetDataEmptyTag = false; // "<sheetData/>": the writer opens and closes it itself
    QByteArray prefix;              // the SpreadsheetML prefix of the part ("x:"), usually none
};

// What to keep of a sheet.
struct ScanRequest
{
    // The rows (from 0) above this one are the head: their texts are kept, and a cell with
    // content at or below it is data. -1 for a sheet that is not filled (a list's source).
    int firstDataRow = -1;
    // The cells to keep the texts of besides the head (the sources of drop-down lists).
    std::vector<ooxml::CellRange> keep;
};

// Throws kpxml::Error (naming the part) when the part is not a readable worksheet.
SheetScan scanSheet(const QByteArray &xml, const std::string &partName,
                    const std::vector<QString> &sharedStrings, const ScanRequest &request);

} // namespace kpxml::einvoice
