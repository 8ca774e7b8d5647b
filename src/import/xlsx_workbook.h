// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The parts of an .xlsx workbook read before its sheet: the workbook part (sheets, active tab,
// date system), the styles (which cell formats show dates) and the shared strings.

#include "import/sheet.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kpxml::xlsx {

class Package;

// SpreadsheetML comes in a transitional and a strict flavour with their own namespaces.
// The local name of a SpreadsheetML element, or nullptr for an element of another namespace.
const char *spreadsheetLocalName(const char *name) noexcept;

// Parts larger than this once uncompressed are refused (the sheet has its own, larger cap).
inline constexpr std::uint64_t MaxPartBytes = 256ull * 1024 * 1024;

struct WorkbookInfo
{
    struct SheetEntry
    {
        std::string name;
        std::string relationshipId;
    };
    std::vector<SheetEntry> sheets;
    std::size_t activeIndex = 0; // into sheets; 0 when the file names no valid tab
    bool date1904 = false;
};

// Where the workbook's parts are, through the package's and the workbook's relationships.
struct WorkbookParts
{
    std::string workbook;
    std::string sheet;         // the active sheet's part
    std::string sharedStrings; // empty when there are none
    std::string styles;        // empty when there are none
};

// Finds the workbook part and reads it. Throws kpxml::Error when the package is no workbook.
WorkbookParts locateParts(const Package &package, WorkbookInfo &info);

// For every cell format (the s attribute of a cell), whether it shows a date or time.
std::vector<bool> readDateStyles(const Package &package, const std::string &part);

// Stores each shared string once in the sheet's text pool; the result is indexed as the cells'
// t="s" values are.
std::vector<Sheet::TextRef> readSharedStrings(const Package &package, const std::string &part,
                                              Sheet &sheet);

} // namespace kpxml::xlsx
