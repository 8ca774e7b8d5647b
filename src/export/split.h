// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/number.h"
#include "model/tax_rate.h"

#include <QStringView>

#include <vector>

namespace kpxml {

// How a sales list is cut into invoices: consecutive row ranges from item row 1, each with a
// tax-included total strictly below the limit.
struct InvoiceSplit
{
    int invoiceCount = 0;            // number of invoices
    std::vector<int> rowsPerInvoice; // entry i-1: item rows in invoice i
    std::vector<double> totals;      // entry i-1: tax-included total of invoice i
};

// The tax-included limit: the limit without tax (trimmed, parsed with the locale's
// separator) times 1.17 at extended precision, rounded to double. Throws ConversionError.
double taxIncludedLimit(QStringView limitText);
// The limit without tax itself, rounded to double, for amounts without tax. Throws ConversionError.
double limitWithoutTax(QStringView limitText);

// The greedy fill over the amounts of item rows 1, 2, ... (each rounded to double, each below
// `limit`, as the export checks guarantee). A row whose addition brings the running total to
// the limit or above opens the next invoice.
//
// The number of invoices is what the fill makes, not total / limit + 1: that quotient is only a
// lower bound (four rows of 6000 under 11700 need four invoices, not three) and gives no invoice
// at all to rows whose total is 0 or below. Every row lands in exactly one invoice; no rows give
// no invoices.
//
// Throws kpxml::Error for an amount at or above the limit (a row that fits no invoice).
InvoiceSplit splitInvoices(const std::vector<double> &amounts, double limit);

// An invoice's total without tax (from its totals entry), as the export's summary gives it:
// under the factor the tax-included total divided by 1.17 at extended precision; under per-line
// rates the split already summed amounts without tax.
inline Extended invoiceTotalWithoutTax(double invoiceTotal, TaxMode mode)
{
    return mode == TaxMode::Factor ? withoutTax(invoiceTotal) : Extended(invoiceTotal);
}

} // namespace kpxml
