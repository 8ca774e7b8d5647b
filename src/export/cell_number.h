// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/number.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace kpxml {

class TSalesList;

// Columns of the sales list that the export reads.
namespace Column {
inline constexpr int Name = 0, Model = 1, Unit = 2, Quantity = 3, Price = 4, Amount = 5,
                     TaxRate = 6, Code = 7, OwnCode = 8, PolicyFlag = 9, ZeroRateFlag = 10,
                     PolicyText = 11, Discount = 12;
}

// The caption by which the user knows a column, for messages that point at a cell.
QString columnCaption(int col);

// The numbers of a cell, trimmed and parsed with the given decimal separator. A text that does
// not parse throws ConversionError naming the row, the column and the text, so that the cell
// can be found in a list of many thousand rows.
Extended cellNumber(const TSalesList &list, int col, int row, QStringView decimalSep);
std::int32_t cellInteger(const TSalesList &list, int col, int row);

} // namespace kpxml
