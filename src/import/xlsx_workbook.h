// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The parts of an .xlsx workbook read before its sheet: the workbook part (sheets, active tab,
// date system), the styles (which cell formats show dates) and the shared strings.

#include "import/sheet.h"
#include "ooxml/workbook_part.h"

#include <string>
#include <vector>

namespace kpxml::ooxml {
class Package;
}

namespace kpxml::xlsx {

// Where the workbook's parts are, through the package's and the workbook's relationships.
struct WorkbookParts
{
    std::string workbook;
    std::string sheet;         // the active sheet's part
    std::string sharedStrings; // empty when there are none
    std::string styles;        // empty when there are none
};

// Finds the workbook part and reads it. Throws kpxml::Error when the package is no workbook.
WorkbookParts locateParts(const ooxml::Package &package, ooxml::WorkbookContents &info);

// For every cell format (the s attribute of a cell), whether it shows a date or time.
std::vector<bool> readDateStyles(const ooxml::Package &package, const std::string &part);

// Stores each shared string once in the sheet's text pool; the result is indexed as the cells'
// t="s" values are.
std::vector<Sheet::TextRef> readSharedStrings(const ooxml::Package &package,
                                              const std::string &part, Sheet &sheet);

} // namespace kpxml::xlsx
