// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The figures of the e-invoice workbook are texts in the platform's own form: a full stop as
// decimal point, no exponent, no thousands separators. They are made from the list's texts
// digit by digit, never through a binary number, so that a figure is written exactly as the
// sheet holds it.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace kpxml {

// A decimal number as its digits: "-0012.5000" is {true, "12", "5000"}; "1.5E-3" is
// {false, "0", "0015"}. The integer part has no leading zeros ("0" for none); the fraction keeps
// the digits as written.
struct DecimalDigits
{
    bool negative = false;
    QString integer;
    QString fraction;
    friend bool operator==(const DecimalDigits &, const DecimalDigits &) = default;
};

// Reads a trimmed text: optional sign, digits with `decimalSep` (digits on at least one side),
// optional exponent. Anything else, and an exponent beyond ±400, gives nullopt. A cell of the
// list is read once, by readFigure (model/number.h); this is the same reading for other texts.
[[nodiscard]] std::optional<DecimalDigits> readDecimal(QStringView text, QStringView decimalSep);

// The number with at most `maxDecimals` places, trailing zeros of the fraction kept up to it:
// "2.50" stays "2.50", "1.500000000000000" becomes "1.5000000000000" for 13 places. nullopt when
// a digit other than 0 stands beyond the last place: such a figure would change if cut.
[[nodiscard]] std::optional<QString> withAtMostDecimals(const DecimalDigits &number,
                                                        int maxDecimals);

// The number with exactly two places: "12" → "12.00", "12.5" → "12.50", "12.340" → "12.34";
// nullopt for "12.345".
[[nodiscard]] std::optional<QString> withTwoDecimals(const DecimalDigits &number);

// The number in hundredths when it has at most two places and fits; nullopt otherwise.
[[nodiscard]] std::optional<std::int64_t> cents(const DecimalDigits &number);

// Hundredths as "-12.34".
QString centsText(std::int64_t value);

} // namespace kpxml
