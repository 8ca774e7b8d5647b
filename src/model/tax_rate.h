// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The VAT rate of a row (column 6), for the mode that computes every row at its own rate instead
// of the fixed factor 1.17.

#include "model/number.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace kpxml {

// How amounts without tax are made from the list's tax-included amounts.
enum class TaxMode {
    Factor,      // every row divided by 1.17 (the program's first behaviour, the default)
    PerLineRates // every row divided by 1 + its own rate from column 6
};

// An accepted rate, in thousandths: 130 is 13 %, 15 is 1.5 %.
struct TaxRate
{
    int permille = 0;
    friend bool operator==(TaxRate, TaxRate) = default;
};

// Reads a rate cell. The text is trimmed first. "13%", "13 %", "13％", "0.13" and ".13" all mean
// 13 %; "0", "0%", "免税" and "不征税" mean 0. The decimal separator may be "." or the locale's
// (a rate stored as a number arrives with the locale's). Only the rates the invoicing client
// takes are accepted (0, 1, 1.5, 3, 5, 6, 9, 10, 11, 13, 16 and 17 %); anything else, an empty
// text among it, gives nullopt.
[[nodiscard]] std::optional<TaxRate> parseTaxRate(QStringView text, QStringView decimalSep);

// The two outputs and the rates each takes: the invoicing client's XML takes every rate
// parseTaxRate accepts; the e-invoice platform only today's rates and levy rates (13, 9, 6, 5, 3,
// 1.5, 1 % and 0), not the older 17, 16, 11 and 10 %.
enum class RateTaker { InvoicingClient, EinvoicePlatform };
bool isTakenBy(TaxRate rate, RateTaker taker);

// The rates an output takes, for messages: "13%、9%、6%、5%、3%、1.5%、1%、0 及 17%、16%、11%、10%"
// for the invoicing client (today's rates and levy rates first, then the older ones),
// "13%、9%、6%、5%、3%、1.5%、1%、0" for the platform.
QString acceptedTaxRatesText(RateTaker taker = RateTaker::InvoicingClient);

// The rate as the invoice file's Slv carries it: the decimal fraction with at least two places
// and a full stop, "0.13", "0.09", "0.015"; zero is "0".
QString slvText(TaxRate rate);

// The line the import's and the export's summaries show when every row was taken at its own rate.
QString perLineRatesSummaryLine();

// 1 + rate, held as the extended value nearest to it (exactly 1 for a zero rate).
Extended rateDivisor(TaxRate rate);

// The amount without tax at the row's rate, at extended precision.
inline Extended withoutTaxAt(const Extended &taxIncluded, TaxRate rate)
{
    return taxIncluded / rateDivisor(rate);
}

} // namespace kpxml
