// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/decimal_text.h"

#include "model/number.h"

namespace kpxml {

namespace {

// The places of the fraction that carry a digit other than 0.
qsizetype significantDecimals(const QString &fraction)
{
    // Counts back from the end, so inner zeros stay: "0500" gives 2 and "000" gives 0.
    qsizetype n = fraction.size();
    while (n > 0 && fraction[n - 1] == u'0')
        --n;
    return n;
}

// Relies on the integer part being "0" when it has no other digit; "-0.00" is therefore zero and
// loses its sign in signOf.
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
    return readFigure(text, decimalSep).digits(text);
}

std::optional<QString> withAtMostDecimals(const DecimalDigits &number, int maxDecimals)
{
    // Checked before the cut, so that first() below can drop nothing but zeros.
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
    // After the cut at most two digits are left, so the count of zeros added is 0 to 2: "5"
    // becomes "50".
    fraction.append(QString(2 - fraction.size(), u'0'));
    return signOf(number) + number.integer + u'.' + fraction;
}

std::optional<std::int64_t> cents(const DecimalDigits &number)
{
    // Sixteen integer digits and two decimals make at most 18 digits, which fit std::int64_t, so
    // the conversion below cannot overflow.
    if (significantDecimals(number.fraction) > 2 || number.integer.size() > 16)
        return std::nullopt;
    QString fraction = number.fraction.first(std::min<qsizetype>(number.fraction.size(), 2));
    fraction.append(QString(2 - fraction.size(), u'0'));
    // Joining the digits multiplies by 100 without arithmetic: "12" and "50" give 1250.
    const std::int64_t value = QString(number.integer + fraction).toLongLong();
    return number.negative ? -value : value;
}

QString centsText(std::int64_t value)
{
    const bool negative = value < 0;
    // Negated as unsigned, because the magnitude of the smallest std::int64_t does not fit the
    // signed type.
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value);
    // For -1205 the remainder 5 is padded to "05", and the result is "-12.05".
    QString fraction = QString::number(magnitude % 100);
    if (fraction.size() < 2)
        fraction.prepend(u'0');
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + u'.'
        + fraction;
}

} // namespace kpxml
