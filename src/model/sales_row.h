// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An item row of the sales list read once: every value the exports and the preview compute
// with, parsed from its cell a single time. The checks of each output decide from these records
// what they refuse; the invoice file and the e-invoice workbook write from them; nothing reads a
// number of the list again. The texts that are written as they stand (names, units, the flags'
// own texts) stay in the list: the record keeps only what reading decided.

#include "model/number.h"
#include "model/sales_columns.h"
#include "model/tax_rate.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace kpxml {

class SalesList;

// A commodity code has at most this many digits; the invoicing client and the platform both
// want exactly this many, a shorter code completed with zeros after it.
inline constexpr qsizetype CommodityCodeLength = 19;

// A code of digits only, at most CommodityCodeLength of them (the empty code counts).
bool isCommodityCode(QStringView code);
// The code completed with zeros to CommodityCodeLength.
QString paddedCommodityCode(QStringView code);

// A cell holding an integer flag: empty, an integer, or (neither) text that is no integer.
struct FlagCell
{
    bool empty = true;
    std::optional<std::int32_t> value;
};

// A cell holding a rate: empty, one of the rates of the table (model/tax_rate.h) or neither.
struct RateCell
{
    bool empty = true;
    std::optional<TaxRate> rate;
};

// Each member comes from its own column of row `row` (Column::Amount for `amount`, ...), so
// that every refusal names its cell.
struct SalesRow
{
    int row = 0; // the list row, item rows from 1
    Figure amount;
    Figure price;
    Figure quantity;
    Figure discount;
    RateCell rate;
    FlagCell policyFlag;
    FlagCell zeroRateFlag;
    bool codeEmpty = true;
    bool codeIsDigits = true; // isCommodityCode
};

// Reads the values of row `row` (trimmed cells) with the given decimal separator.
SalesRow readSalesRow(const SalesList &list, int row, QStringView decimalSep);
// The amount and the rate alone, for a reader that needs no more (the import's summary).
Figure readAmount(const SalesList &list, int row, QStringView decimalSep);
RateCell readRate(const SalesList &list, int row, QStringView decimalSep);
// The rest of the row, the amount (and the rate, when given) already read.
SalesRow readSalesRow(const SalesList &list, int row, QStringView decimalSep, const Figure &amount,
                      const RateCell *rate = nullptr);

} // namespace kpxml
