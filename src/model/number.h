// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers of the invoice: parsing texts with the locale's decimal separator into 80-bit extended
// values, the tax factor 1.17 and its arithmetic, and the fixed formats "0.000", "0.00000" and
// "0.000000000000000". Every amount the program reads or writes passes through here.

#include "model/decimal_text.h"

#include <QString>
#include <QStringView>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#if defined(KPXML_SOFT_EXTENDED) || LDBL_MANT_DIG != 64
#include <boost/multiprecision/cpp_bin_float.hpp>
#endif

namespace kpxml {

// The 80-bit extended type (64-bit mantissa, 15-bit exponent). GCC and Clang on x86-64 give it as
// the hardware's long double. Where long double is narrower (MSVC makes it a double), Boost's
// software type with the same format and round-to-nearest gives the same bits, only slower; the
// option KPXML_SOFT_EXTENDED builds it here too, so that the tests pin both.
#if defined(KPXML_SOFT_EXTENDED) || LDBL_MANT_DIG != 64
#define KPXML_EXTENDED_IS_SOFT 1
using Extended = boost::multiprecision::cpp_bin_float_double_extended;
#else
using Extended = long double;
#endif
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the extended type has a 64-bit mantissa");

// The hardware's extended type in the x87 format (x86 and x86-64, Linux and Windows alike): ten
// bytes of value in sixteen of storage, which a Figure packs.
#if !defined(KPXML_EXTENDED_IS_SOFT) && (defined(__x86_64__) || defined(__i386__))
#define KPXML_EXTENDED_IS_X87 1
#endif

// The tax-included amount is the amount without tax times 1.17, with 1.17 held as the extended
// value nearest to it.
const Extended &taxFactor();

// A decimal number: optional sign, digits with the given decimal separator (digits on at least one
// side), optional exponent (e or E, optional sign, digits). No blanks, no thousands separators;
// the caller trims first. Infinities, NaN and values beyond the range of a double are refused.
[[nodiscard]] std::optional<Extended> tryParseExtended(QStringView text, QStringView decimalSep);

// A number in a cell, read once: its extended value (the invoice file's arithmetic) and where
// its digits stand in the text, so that the exact decimal digits (the e-invoice platform takes
// figures as the sheet writes them) come from the same reading. The text is the grammar of
// tryParseExtended; the two results differ only at the edges: a value beyond the range of a
// double has no extended value, an exponent beyond ±400 no digits.
//
// A list keeps four figures for each of its item rows, and the import one for each amount, so a
// figure is kept small: 16 bytes, the extended value's own ten (long double pads them to
// sixteen), the lengths of the digits' two runs and the rest in bits.
class Figure
{
public:
    // The text was empty.
    bool isEmpty() const noexcept { return m_empty; }
    bool hasValue() const noexcept { return m_hasValue; }
    // The value when hasValue, else 0. Inline: the import and the export ask it of every row.
    Extended value() const noexcept
    {
#ifndef KPXML_EXTENDED_IS_X87
        return m_value;
#else
        Extended value = 0;
        std::memcpy(&value, m_value, sizeof m_value);
        return value;
#endif
    }
    // The value as tryParseExtended gives it.
    std::optional<Extended> extended() const
    {
        return m_hasValue ? std::optional<Extended>(value()) : std::nullopt;
    }
    // The digits as readDecimal gives them; `text` is the text the figure was read from.
    [[nodiscard]] std::optional<DecimalDigits> digits(QStringView text) const;

private:
    friend Figure readFigure(QStringView text, QStringView decimalSep);
    void setValue(const Extended &value) noexcept
    {
#ifndef KPXML_EXTENDED_IS_X87
        m_value = value;
#else
        static_assert(sizeof(Extended) >= 10, "the x87 format takes ten bytes");
        std::memcpy(m_value, &value, sizeof m_value);
#endif
    }

    // A run of this many digits or more is counted again in the text when its digits are asked
    // for: only a text of over 65,534 digits has one.
    static constexpr std::uint16_t LongRun = 0xFFFF;

#ifndef KPXML_EXTENDED_IS_X87
    Extended m_value = 0;
#else
    // The x87 format's ten bytes: the 64-bit significand, then sign and exponent.
    unsigned char m_value[10] = {};
#endif
    // How many digits stand before the separator, and how many after it (those start at the
    // first digit after the integer's); LongRun: count them.
    std::uint16_t m_integerLength = 0;
    std::uint16_t m_fractionLength = 0;
    // The exponent as written, within ±400 when m_hasDigits. All bits of one type, so that they
    // share one 16-bit unit under both the System V and the Microsoft layout of bit-fields.
    std::uint16_t m_exponentMagnitude : 9 = 0;
    std::uint16_t m_exponentNegative : 1 = 0;
    std::uint16_t m_integerAt : 1 = 0; // 1 after a sign, else 0
    std::uint16_t m_empty : 1 = 1;
    std::uint16_t m_hasValue : 1 = 0;
    std::uint16_t m_hasDigits : 1 = 0;
    std::uint16_t m_negative : 1 = 0;
};

#ifdef KPXML_EXTENDED_IS_X87
static_assert(sizeof(Figure) == 16, "a figure stays small: a list keeps four per item row");
#endif

// Reads a trimmed text once for both results of Figure.
[[nodiscard]] Figure readFigure(QStringView text, QStringView decimalSep);

// The value rounded as formatFixed(value, 2) writes it, in hundredths.
std::int64_t fixedHundredths(Extended value);

// As above with the locale's separator; throws ConversionError whose text names the offending text.
Extended parseExtended(QStringView text);
Extended parseExtended(QStringView text, QStringView decimalSep);

// A 32-bit signed decimal integer with an optional sign; nothing else.
[[nodiscard]] std::optional<std::int32_t> tryParseInt32(QStringView text);

// Tax arithmetic at extended precision.
inline Extended withTax(const Extended &withoutTaxAmount)
{
    return withoutTaxAmount * taxFactor();
}
inline Extended withoutTax(const Extended &taxIncluded)
{
    return taxIncluded / taxFactor();
}

// Formats with a pattern of the form "0.000...": a minus sign for a negative value, at least one
// digit before the separator, exactly `decimals` digits after it, no thousands separators. At most
// 18 significant digits are taken from the value, rounded half away from zero at the last digit
// kept; places beyond the 18th significant digit are written as 0. A value that rounds to zero
// is written without a sign.
QString formatFixed(Extended value, int decimals, QStringView decimalSep);
QString formatFixed(Extended value, int decimals); // the locale's separator

// The two patterns the program uses: "0.000" and "0.00000".
inline QString format3(Extended v)
{
    return formatFixed(v, 3);
}
inline QString format5(Extended v)
{
    return formatFixed(v, 5);
}

} // namespace kpxml
