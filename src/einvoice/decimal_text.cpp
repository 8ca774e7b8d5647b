// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/decimal_text.h"

#include <cstdlib>

namespace kpxml::einvoice {

namespace {

// Keeps decimals as strings of digits, so that no value passes through binary floating point.
// Reading brings a text to a sign, an integer part without needless leading zeros and a fraction
// as typed; the writing functions and the conversion to cents start from that form. They return
// nullopt when digits other than 0 would be lost, and never round. Whole cents turn back into text
// by integer arithmetic alone.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The places of the fraction that carry a digit other than 0.
qsizetype significantDecimals(const QString &fraction)
{
    qsizetype n = fraction.size();
    while (n > 0 && fraction[n - 1] == u'0')
        --n;
    return n;
}

// Relies on readDecimal having cut an integer part such as "000" down to "0".
bool isZero(const DecimalDigits &number)
{
    return number.integer == u"0" && significantDecimals(number.fraction) == 0;
}

QString signOf(const DecimalDigits &number)
{
    // A value that is zero is written without a sign, as the invoice's other figures are.
    return number.negative && !isZero(number) ? QStringLiteral("-") : QString();
}

} // namespace

std::optional<DecimalDigits> readDecimal(QStringView text, QStringView decimalSep)
{
    qsizetype i = 0;
    DecimalDigits d;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        d.negative = text[i++] == u'-';
    QString digits;
    while (i < text.size() && isDigit(text[i]))
        digits.append(text[i++]);
    // The point is kept as an index into the digits: "12.5" gives "125" with the point at 2, so an
    // exponent only has to shift the index.
    qsizetype pointAt = digits.size();
    if (!decimalSep.isEmpty() && text.sliced(i).startsWith(decimalSep)) {
        i += decimalSep.size();
        while (i < text.size() && isDigit(text[i]))
            digits.append(text[i++]);
    }
    // Refuses "-" or a lone separator, while ".5" and "5." pass.
    if (digits.isEmpty())
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            negativeExponent = text[i++] == u'-';
        const qsizetype start = i;
        int exponent = 0;
        // Stopping above 400 keeps the exponent at 4009 or less, so it cannot overflow, and the
        // check below then bounds the zeros added.
        while (i < text.size() && isDigit(text[i]) && exponent <= 400)
            exponent = exponent * 10 + (text[i++].unicode() - u'0');
        if (i == start || exponent > 400)
            return std::nullopt;
        pointAt += negativeExponent ? -exponent : exponent;
    }
    if (i != text.size())
        return std::nullopt;
    // Move the point over the digits, adding zeros where it leaves them.
    if (pointAt < 0) {
        // "5e-3" has the point at 1 - 3 = -2; two zeros in front give "005" with the point at 0,
        // which ends as 0.005.
        digits.prepend(QString(-pointAt, u'0'));
        pointAt = 0;
    } else if (pointAt > digits.size()) {
        digits.append(QString(pointAt - digits.size(), u'0'));
    }
    d.integer = digits.first(pointAt);
    d.fraction = digits.sliced(pointAt);
    qsizetype lead = 0;
    // Stops before the last digit, so "000" becomes "0"; an empty integer part skips the loop and
    // gets its "0" below.
    while (lead < d.integer.size() - 1 && d.integer[lead] == u'0')
        ++lead;
    d.integer.remove(0, lead);
    if (d.integer.isEmpty())
        d.integer = QStringLiteral("0");
    return d;
}

std::optional<QString> withAtMostDecimals(const DecimalDigits &number, int maxDecimals)
{
    // Trailing zeros do not count as decimals: with a limit of 2, "1.500" passes and is written
    // "1.50", but "1.505" is refused.
    if (significantDecimals(number.fraction) > maxDecimals)
        return std::nullopt;
    const QString fraction =
        number.fraction.first(std::min<qsizetype>(number.fraction.size(), maxDecimals));
    QString text = signOf(number) + number.integer;
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return text;
}

std::optional<QString> withTwoDecimals(const DecimalDigits &number)
{
    if (significantDecimals(number.fraction) > 2)
        return std::nullopt;
    QString fraction = number.fraction.first(std::min<qsizetype>(number.fraction.size(), 2));
    fraction.append(QString(2 - fraction.size(), u'0'));
    return signOf(number) + number.integer + u'.' + fraction;
}

std::optional<std::int64_t> cents(const DecimalDigits &number)
{
    // 16 integer digits and 2 decimals make 18 digits, which fit std::int64_t.
    if (significantDecimals(number.fraction) > 2 || number.integer.size() > 16)
        return std::nullopt;
    // Padding to two places lets the digits be joined into cents: "12.5" becomes "12" and "50", so
    // 1250.
    QString fraction = number.fraction.first(std::min<qsizetype>(number.fraction.size(), 2));
    fraction.append(QString(2 - fraction.size(), u'0'));
    const std::int64_t value = QString(number.integer + fraction).toLongLong();
    return number.negative ? -value : value;
}

QString centsText(std::int64_t value)
{
    const bool negative = value < 0;
    // Subtracting as unsigned also gives the right magnitude for the smallest std::int64_t, whose
    // negation would overflow.
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value);
    // The remainder loses its leading zero, so 1205 needs the "5" padded to give "12.05".
    QString fraction = QString::number(magnitude % 100);
    if (fraction.size() < 2)
        fraction.prepend(u'0');
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + u'.'
        + fraction;
}

} // namespace kpxml::einvoice
