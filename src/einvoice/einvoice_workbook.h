// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writes a filled copy of the clerk's template: rows 4 onward of the two sheets hold the given
// rows, every other zip entry is copied byte for byte without inflating it again, and in the two
// sheets only the added rows and the dimension change.

#include <QByteArray>
#include <QString>

#include <vector>

namespace kpxml::einvoice {

class Template;

// One row of a sheet: the text of each cell by 0-based column. A row may be shorter than the
// sheet; an empty text writes no cell. Every cell is written as an inline string with the style
// of its column, as the template's own texts are.
using SheetRow = std::vector<QString>;

struct FilledRows
{
    std::vector<SheetRow> invoices; // sheet "1-发票基本信息", from row 4
    std::vector<SheetRow> lines;    // sheet "2-发票明细信息", from row 4
};

// Writes the workbook under a temporary name in the folder of `path` and renames it to `path`
// only when it is complete. Throws kpxml::Error naming the file and the reason; nothing is then
// left under `path`.
void writeFilledWorkbook(const Template &workbookTemplate, const FilledRows &rows,
                         const QString &path);

// The bytes writeFilledWorkbook writes; `path` only names the file in messages.
QByteArray filledWorkbook(const Template &workbookTemplate, const FilledRows &rows,
                          const QString &path);

} // namespace kpxml::einvoice
