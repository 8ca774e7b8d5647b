// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

namespace kpxml {

class ExportView;
class Messenger;
class TSalesList;
struct TInvoiceHeader;

// What the checks hand on to the split.
struct CheckedList
{
    double FloatLimt = 0;        // tax-included limit
    double FloatSum = 0;         // total of all item rows
    std::vector<double> amounts; // column 5 of item rows 1, 2, ..., rounded to double
};

// The checks that follow the confirmation: buyer name, list present, the six captions, the
// limit, then every item row (amount below the limit, the two flag ranges). The first failure
// shows its message, marks the window and gives nullopt; nothing is written. A number that does
// not parse throws ConversionError naming the cell.
std::optional<CheckedList> checkForExport(const TSalesList &list, const TInvoiceHeader &header,
                                          Messenger &messenger, ExportView &view);

} // namespace kpxml
