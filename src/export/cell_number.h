// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/number.h"
#include "model/sales_columns.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace kpxml {

class SalesList;

// The numbers of a cell, trimmed and parsed with the given decimal separator. A text that does
// not parse throws ConversionError naming the row, the column and the text, so that the cell
// can be found in a list of many thousand rows.
Extended cellNumber(const SalesList &list, int col, int row, QStringView decimalSep);
[[nodiscard]] std::optional<Extended> tryCellNumber(const SalesList &list, int col, int row,
                                                    QStringView decimalSep);
[[nodiscard]] std::optional<std::int32_t> tryCellInteger(const SalesList &list, int col, int row);

// The texts of those errors, e.g. 第2行第6列（金额(含税)）：“abc”不是有效的数字.
QString notANumberMessage(int col, int row, QStringView trimmedText);
QString notAnIntegerMessage(int col, int row, QStringView trimmedText);

// As much of a cell's text as a message shows: a cell may hold a whole paragraph.
QString shownCellText(QStringView text);

} // namespace kpxml
