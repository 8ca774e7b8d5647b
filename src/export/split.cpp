// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/split.h"

#include "model/error.h"
#include "model/number.h"
#include "model/text_rules.h"

#include <QString>

namespace kpxml {

namespace {

Extended parseLimit(QStringView limitText)
{
    const std::optional<Extended> limit =
        tryParseExtended(trimmedView(limitText), decimalSeparator());
    if (!limit)
        throw ConversionError(
            QStringLiteral("发票限额“%1”不是有效的数字").arg(trimmedView(limitText)));
    return *limit;
}

} // namespace

double taxIncludedLimit(QStringView limitText)
{
    return static_cast<double>(withTax(parseLimit(limitText)));
}

double limitWithoutTax(QStringView limitText)
{
    return static_cast<double>(parseLimit(limitText));
}

InvoiceSplit splitInvoices(const std::vector<double> &amounts, double limit)
{
    InvoiceSplit split;
    std::size_t row = 0;
    while (row < amounts.size()) {
        // The running total is a double, rounded after every addition like the checks' total.
        double running = 0;
        int rows = 0;
        double kept = 0; // the total of the rows this invoice keeps
        for (; row < amounts.size(); ++row) {
            running += amounts[row];
            if (running >= limit)
                break;
            ++rows;
            kept = running;
        }
        if (rows == 0)
            throw Error(QStringLiteral("第%1行的金额超过发票限额，无法拆分发票").arg(row + 1));
        split.rowsPerInvoice.push_back(rows);
        split.totals.push_back(kept);
    }
    split.invoiceCount = static_cast<int>(split.rowsPerInvoice.size());
    return split;
}

} // namespace kpxml
