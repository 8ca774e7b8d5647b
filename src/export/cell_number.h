// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/number.h"
#include "model/sales_columns.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace kpxml {

class TSalesList;

// The numbers of a cell, trimmed and parsed with the given decimal separator. A text that does
// not parse throws ConversionError naming the row, the column and the text, so that the cell
// can be found in a list of many thousand rows.
Extended cellNumber(const TSalesList &list, int col, int row, QStringView decimalSep);
std::int32_t cellInteger(const TSalesList &list, int col, int row);

} // namespace kpxml
