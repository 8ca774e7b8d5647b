// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/number.h"

#include "model/error.h"
#include "model/text_rules.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#if !defined(KPXML_EXTENDED_IS_SOFT) && !defined(_WIN32)
#include <locale.h>
#endif
#include <string>
#include <vector>

namespace kpxml {

using std::fabs;
using std::frexp;
using std::isfinite;
using std::isinf;
using std::isnan;
using std::ldexp;
using std::signbit;

const Extended &taxFactor()
{
#ifdef KPXML_EXTENDED_IS_SOFT
    static const Extended factor("1.17");
#else
    static const Extended factor = 1.17L;
#endif
    return factor;
}

namespace {

constexpr bool isDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}

// Decimal digits that always fit a 64-bit integer exactly (10^19 - 1 < 2^64).
constexpr int MaxExactDigits = 19;

#ifndef KPXML_EXTENDED_IS_SOFT

// 10^0 to 10^27: 10^k = 2^k * 5^k, and 5^27 < 2^64, so each is exact in the 64-bit significand.
const std::array<Extended, 28> &exactPowersOfTen()
{
    static_assert(std::numeric_limits<Extended>::digits == 64,
                  "the fast path needs the 80-bit format");
    static const std::array<Extended, 28> powers = [] {
        std::array<Extended, 28> p{};
        p[0] = 1;
        for (std::size_t k = 1; k < p.size(); ++k)
            p[k] = p[k - 1] * 10;
        return p;
    }();
    return powers;
}

#ifdef _WIN32
// MinGW's own strtold reads into the full 80-bit long double (the C runtime's would stop at a
// double's precision). The C runtime's locale stays "C" on Windows: neither Qt nor kpxml sets
// it there, so the decimal point is always '.'.
Extended strtoldInC(const char *text, char **end)
{
    return std::strtold(text, end);
}
#else
// strtold in the "C" locale, whatever LC_NUMERIC the process runs with.
Extended strtoldInC(const char *text, char **end)
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtold_l(text, end, loc);
}
#endif
#endif

QString notANumber(QStringView text)
{
    return QCoreApplication::translate("kpxml", "“%1”不是有效的数字").arg(text);
}

// A non-negative whole number of any size, for the exact decimal expansion of an extended value.
class BigNat
{
public:
    explicit BigNat(std::uint64_t v)
    {
        m_limbs.push_back(static_cast<std::uint32_t>(v));
        m_limbs.push_back(static_cast<std::uint32_t>(v >> 32));
        trim();
    }
    void mulSmall(std::uint32_t m)
    {
        std::uint64_t carry = 0;
        for (std::uint32_t &l : m_limbs) {
            const std::uint64_t p = std::uint64_t(l) * m + carry;
            l = static_cast<std::uint32_t>(p);
            carry = p >> 32;
        }
        if (carry)
            m_limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    void mulPow5(int k)
    {
        constexpr std::uint32_t pow5_13 = 1220703125; // largest power of 5 below 2^32
        for (; k >= 13; k -= 13)
            mulSmall(pow5_13);
        std::uint32_t rest = 1;
        for (; k > 0; --k)
            rest *= 5;
        if (rest != 1)
            mulSmall(rest);
    }
    void shiftLeft(int bits)
    {
        const int words = bits / 32;
        const int rest = bits % 32;
        if (rest) {
            std::uint32_t carry = 0;
            for (std::uint32_t &l : m_limbs) {
                const std::uint32_t next = l >> (32 - rest);
                l = (l << rest) | carry;
                carry = next;
            }
            if (carry)
                m_limbs.push_back(carry);
        }
        m_limbs.insert(m_limbs.begin(), static_cast<std::size_t>(words), 0u);
    }
    // Decimal digits, most significant first, no leading zeros ("0" for zero).
    std::string toDecimal() const
    {
        std::vector<std::uint32_t> n = m_limbs;
        std::vector<std::uint32_t> chunks; // base 10^9, least significant first
        while (!n.empty()) {
            std::uint64_t rem = 0;
            for (std::size_t i = n.size(); i-- > 0;) {
                const std::uint64_t cur = (rem << 32) | n[i];
                n[i] = static_cast<std::uint32_t>(cur / 1000000000u);
                rem = cur % 1000000000u;
            }
            chunks.push_back(static_cast<std::uint32_t>(rem));
            while (!n.empty() && n.back() == 0)
                n.pop_back();
        }
        if (chunks.empty())
            return "0";
        std::string out = std::to_string(chunks.back());
        for (std::size_t i = chunks.size() - 1; i-- > 0;) {
            const std::string part = std::to_string(chunks[i]);
            out.append(9 - part.size(), '0');
            out += part;
        }
        return out;
    }

private:
    void trim()
    {
        while (!m_limbs.empty() && m_limbs.back() == 0)
            m_limbs.pop_back();
    }
    std::vector<std::uint32_t> m_limbs;
};

// The exact value of a finite, positive extended number as digits D and a count k of decimal
// places: value = D x 10^-k.
void exactDecimal(Extended a, std::string &digits, int &places)
{
    int e = 0;
    const Extended f = frexp(a, &e); // a = f * 2^e, f in [0.5, 1)
    auto mantissa = static_cast<std::uint64_t>(Extended(ldexp(f, 64)));
    int exp2 = e - 64;
    while (exp2 < 0 && (mantissa & 1u) == 0) {
        mantissa >>= 1;
        ++exp2;
    }
    BigNat n(mantissa);
    if (exp2 >= 0) {
        n.shiftLeft(exp2);
        places = 0;
    } else {
        n.mulPow5(-exp2); // m / 2^k = m * 5^k / 10^k
        places = -exp2;
    }
    digits = n.toDecimal();
}

} // namespace

namespace {

// One pass over a number's text: the digits as an integer while they fit, and where the digits
// stand (for Figure::digits). The text itself is copied only when the integer cannot give the
// value (plainText).
struct ScannedNumber
{
    std::uint64_t mantissa = 0;
    int mantissaDigits = 0;
    int decimals = 0;
    qsizetype integerAt = 0;
    qsizetype integerLength = 0;
    qsizetype separatorAt = -1; // where the decimal separator stands, -1: none
    bool hasExponent = false;
    bool exponentNegative = false;
    int exponent = 0; // its magnitude, counted only up to just past MaxDigitsExponent
    bool negative = false;
};

// The digits of a figure are laid out only for exponents up to this magnitude.
constexpr int MaxDigitsExponent = 400;

bool scanNumber(QStringView text, QStringView decimalSep, ScannedNumber &s)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    s.negative = i < n && text[i] == u'-';
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const auto digit = [&](char16_t c) {
        if (++s.mantissaDigits <= MaxExactDigits)
            s.mantissa = s.mantissa * 10 + (c - u'0');
    };
    s.integerAt = i;
    while (i < n && isDigit(text[i].unicode()))
        digit(text[i++].unicode());
    s.integerLength = i - s.integerAt;
    if (!decimalSep.isEmpty() && text.sliced(i).startsWith(decimalSep)) {
        s.separatorAt = i;
        i += decimalSep.size();
        for (; i < n && isDigit(text[i].unicode()); ++s.decimals)
            digit(text[i++].unicode());
    }
    if (s.mantissaDigits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        s.hasExponent = true;
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            s.exponentNegative = text[i++] == u'-';
        int expDigits = 0;
        while (i < n && isDigit(text[i].unicode())) {
            if (s.exponent <= MaxDigitsExponent)
                s.exponent = s.exponent * 10 + (text[i].unicode() - u'0');
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

// The scanned text in the "C" form strtold and Boost read: the separator written as '.'. Every
// other character of a scanned text is ASCII.
std::string plainText(QStringView text, QStringView decimalSep, const ScannedNumber &s)
{
    std::string plain;
    plain.reserve(static_cast<std::size_t>(text.size()) + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == s.separatorAt) {
            plain += '.';
            i += decimalSep.size() - 1;
        } else {
            plain += static_cast<char>(text[i].unicode());
        }
    }
    return plain;
}

std::optional<Extended> extendedOf(QStringView text, QStringView decimalSep, const ScannedNumber &s)
{
#ifndef KPXML_EXTENDED_IS_SOFT
    // Most amounts have a few digits and no exponent. Then the digits as an integer and the power
    // of ten they are divided by are both exact in the 64-bit significand, and the one division
    // rounds exactly as strtold does (Clinger's fast path), at a fraction of its cost.
    if (!s.hasExponent && s.mantissaDigits <= MaxExactDigits
        && s.decimals < static_cast<int>(exactPowersOfTen().size())) {
        const Extended value = static_cast<Extended>(s.mantissa)
            / exactPowersOfTen()[static_cast<std::size_t>(s.decimals)];
        return s.negative ? -value : value;
    }
#endif

    const std::string plain = plainText(text, decimalSep, s);
#ifdef KPXML_EXTENDED_IS_SOFT
    // Boost reads the decimal text exactly and rounds once, as strtold does.
    const Extended value(plain);
#else
    char *end = nullptr;
    const Extended value = strtoldInC(plain.c_str(), &end);
    if (end != plain.c_str() + plain.size())
        return std::nullopt;
#endif
    // Amounts beyond the range of a double cannot be carried through the invoice arithmetic.
    if (!isfinite(value) || fabs(value) > Extended(DBL_MAX))
        return std::nullopt;
    return value;
}

// The digits of formatFixed: the value times 10^decimals, rounded, without sign or separator.
std::string scaledDigits(const Extended &a, int decimals)
{
    std::string scaled = "0";
    if (a == 0)
        return scaled;
    std::string digits;
    int places = 0;
    exactDecimal(a, digits, places);
    const int len = static_cast<int>(digits.size());
    // Digits of weight 10^-decimals and above, and never more than 18 significant ones.
    const int keep = std::min({18, len - places + decimals, len});
    if (keep < 0)
        return scaled;
    std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
    const bool roundUp = keep < len && digits[static_cast<std::size_t>(keep)] >= '5';
    if (roundUp) {
        int j = keep - 1;
        for (; j >= 0 && kept[static_cast<std::size_t>(j)] == '9'; --j)
            kept[static_cast<std::size_t>(j)] = '0';
        if (j >= 0)
            ++kept[static_cast<std::size_t>(j)];
        else
            kept.insert(kept.begin(), '1');
    }
    // Weight of the last kept digit is 10^(len - places - keep); pad with zeros down to
    // 10^-decimals.
    const int zeros = decimals - (places - len + keep);
    if (!kept.empty()) {
        kept.append(static_cast<std::size_t>(std::max(zeros, 0)), '0');
        const auto nz = kept.find_first_not_of('0');
        scaled = nz == std::string::npos ? "0" : kept.substr(nz);
    }
    return scaled;
}

} // namespace

std::optional<Extended> tryParseExtended(QStringView text, QStringView decimalSep)
{
    ScannedNumber s;
    if (!scanNumber(text, decimalSep, s))
        return std::nullopt;
    return extendedOf(text, decimalSep, s);
}

Figure readFigure(QStringView text, QStringView decimalSep)
{
    Figure f;
    f.m_empty = text.isEmpty();
    ScannedNumber s;
    if (!scanNumber(text, decimalSep, s))
        return f;
    if (const std::optional<Extended> value = extendedOf(text, decimalSep, s)) {
        f.setValue(*value);
        f.m_hasValue = true;
    }
    f.m_negative = s.negative;
    f.m_integerAt = s.integerAt != 0;
    f.m_integerLength =
        static_cast<std::uint16_t>(std::min<qsizetype>(s.integerLength, Figure::LongRun));
    f.m_fractionLength =
        static_cast<std::uint16_t>(std::min<qsizetype>(s.decimals, Figure::LongRun));
    if (s.exponent <= MaxDigitsExponent) {
        f.m_hasDigits = true;
        f.m_exponentMagnitude = static_cast<std::uint16_t>(s.exponent);
        f.m_exponentNegative = s.exponentNegative;
    }
    return f;
}

std::optional<DecimalDigits> Figure::digits(QStringView text) const
{
    if (!m_hasDigits)
        return std::nullopt;
    const auto runAt = [&](qsizetype at) {
        qsizetype end = at;
        while (end < text.size() && isDigit(text[end].unicode()))
            ++end;
        return end - at;
    };
    const qsizetype integerAt = m_integerAt;
    const qsizetype integerLength = m_integerLength == LongRun ? runAt(integerAt) : m_integerLength;
    // The fraction's digits start at the first digit after the integer's: the decimal separator
    // between them holds none (a locale's decimal point is never a digit).
    qsizetype fractionAt = integerAt + integerLength;
    qsizetype fractionLength = 0;
    if (m_fractionLength != 0) {
        while (fractionAt < text.size() && !isDigit(text[fractionAt].unicode()))
            ++fractionAt;
        fractionLength = m_fractionLength == LongRun ? runAt(fractionAt) : m_fractionLength;
    }
    QString all;
    all.reserve(integerLength + fractionLength);
    all += text.sliced(integerAt, integerLength);
    all += text.sliced(fractionAt, fractionLength);
    // Move the point over the digits, adding zeros where it leaves them.
    const int exponent = m_exponentNegative ? -int(m_exponentMagnitude) : int(m_exponentMagnitude);
    qsizetype pointAt = integerLength + exponent;
    if (pointAt < 0) {
        all.prepend(QString(-pointAt, u'0'));
        pointAt = 0;
    } else if (pointAt > all.size()) {
        all.append(QString(pointAt - all.size(), u'0'));
    }
    DecimalDigits d;
    d.negative = m_negative;
    d.integer = all.first(pointAt);
    d.fraction = all.sliced(pointAt);
    qsizetype lead = 0;
    while (lead < d.integer.size() - 1 && d.integer[lead] == u'0')
        ++lead;
    d.integer.remove(0, lead);
    if (d.integer.isEmpty())
        d.integer = QStringLiteral("0");
    return d;
}

std::int64_t fixedHundredths(Extended value)
{
    const std::string scaled = scaledDigits(fabs(value), 2);
    std::int64_t hundredths = 0;
    for (const char c : scaled)
        hundredths = hundredths * 10 + (c - '0');
    return signbit(value) ? -hundredths : hundredths;
}

Extended parseExtended(QStringView text, QStringView decimalSep)
{
    if (const auto v = tryParseExtended(text, decimalSep))
        return *v;
    throw ConversionError(notANumber(text));
}

Extended parseExtended(QStringView text)
{
    return parseExtended(text, decimalSeparator());
}

std::optional<std::int32_t> tryParseInt32(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i].unicode()))
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > std::int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

QString formatFixed(Extended value, int decimals, QStringView decimalSep)
{
    decimals = std::max(decimals, 0);
    if (isnan(value))
        return QStringLiteral("NAN");
    if (isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    const bool negative = signbit(value);
    const Extended a = fabs(value);

    // scaled: the value times 10^decimals, rounded, as decimal digits.
    std::string scaled = scaledDigits(a, decimals);

    if (scaled.size() <= static_cast<std::size_t>(decimals))
        scaled.insert(0, static_cast<std::size_t>(decimals) + 1 - scaled.size(), '0');
    const std::size_t intLen = scaled.size() - static_cast<std::size_t>(decimals);
    const bool isZero = scaled.find_first_not_of('0') == std::string::npos;

    QString out;
    out.reserve(static_cast<qsizetype>(scaled.size()) + 2 + decimalSep.size());
    if (negative && !isZero)
        out += u'-';
    out += QLatin1StringView(scaled.data(), static_cast<qsizetype>(intLen));
    if (decimals > 0) {
        out += decimalSep;
        out += QLatin1StringView(scaled.data() + intLen, decimals);
    }
    return out;
}

QString formatFixed(Extended value, int decimals)
{
    return formatFixed(value, decimals, decimalSeparator());
}

} // namespace kpxml
