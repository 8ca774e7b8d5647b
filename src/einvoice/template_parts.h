// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the template reader keeps of the package for the writer: the package's bytes (the
// untouched entries are copied from them without inflating) and, for each sheet kpxml fills, its
// inflated part and where the new rows and the used range go in it.

#include "einvoice/einvoice_template.h"
#include "einvoice/sheet_scan.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kpxml::einvoice {

// The first data row (from 0): rows 1 to 3 hold the notes, the rules and the headers.
inline constexpr int FirstDataRow = 3;

struct FilledSheet
{
    QString name;         // "1-发票基本信息", "2-发票明细信息"
    std::string partName; // e.g. "xl/worksheets/sheet1.xml"
    QByteArray xml;       // the part, inflated
    SheetScan scan;
    std::vector<TemplateColumn> columns; // in the order of the sheet

    // The style of a column's <col> element, or nothing when the sheet sets none.
    std::optional<int> columnStyle(int col) const
    {
        for (const ColumnStyle &s : scan.columnStyles) {
            if (col >= s.firstCol && col <= s.lastCol)
                return s.style;
        }
        return std::nullopt;
    }
};

struct Template::Parts
{
    QString path;
    QByteArray bytes;                  // the whole package as read
    std::array<FilledSheet, 2> sheets; // by TemplateSheet

    const FilledSheet &sheet(TemplateSheet which) const
    {
        return sheets[which == TemplateSheet::Invoices ? 0 : 1];
    }
};

} // namespace kpxml::einvoice
