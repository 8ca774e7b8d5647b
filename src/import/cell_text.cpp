// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/cell_text.h"

#include "import/date_serial.h"
#include "import/sheet.h"
#include "model/error.h"
#include "model/text_rules.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kpxml {

namespace {

constexpr int SignificantDigits = 15;
constexpr double MsPerDay = 86'400'000.0;

// Most numbers of a sales list are whole or have a few decimals. When x is the double nearest to
// m / 10^k for a whole m of at most 15 digits, that decimal is x's rounding to 15 significant
// digits (any decimal of 15 digits comes back unchanged from the nearest double), so it is the
// text, found without the general conversion. k up to 4 keeps it in the fixed form.
bool shortDecimalText(double x, QStringView decimalSep, QString &out)
{
    static constexpr double Scales[] = {1, 10, 100, 1000, 10000};
    static constexpr std::uint64_t Powers[] = {1, 10, 100, 1000, 10000};
    constexpr double Limit = 1e15;
    for (int k = 0; k < 5; ++k) {
        const double scaled = x * Scales[k];
        if (!(std::fabs(scaled) < Limit))
            return false;
        const double m = std::round(scaled);
        if (m / Scales[k] != x)
            continue;
        const auto whole = static_cast<std::uint64_t>(std::fabs(m));
        std::uint64_t integer = whole / Powers[k];
        std::uint64_t fraction = whole % Powers[k];
        int fractionDigits = k;
        while (fractionDigits > 0 && fraction % 10 == 0) {
            fraction /= 10;
            --fractionDigits;
        }
        char16_t text[32]; // 15 digits and a sign at most
        char16_t *const end = text + 32;
        char16_t *o = end;
        for (int i = 0; i < fractionDigits; ++i, fraction /= 10)
            *--o = char16_t(u'0' + fraction % 10);
        char16_t *const fractionStart = o; // the separator goes in front of it below
        do {
            *--o = char16_t(u'0' + integer % 10);
            integer /= 10;
        } while (integer != 0);
        if (m < 0)
            *--o = u'-';
        out.resize(0);
        out.append(QStringView(o, fractionStart - o));
        if (fractionDigits > 0) {
            out.append(decimalSep);
            out.append(QStringView(fractionStart, end - fractionStart));
        }
        return true;
    }
    return false;
}

} // namespace

void numberText(double x, QStringView decimalSep, QString &out)
{
    out.resize(0); // keeps the buffer for the next number
    if (std::isnan(x)) {
        out += QLatin1String("NAN");
        return;
    }
    if (std::isinf(x)) {
        out += x < 0 ? QLatin1String("-INF") : QLatin1String("INF");
        return;
    }
    if (x == 0) {
        out += QLatin1Char('0'); // also for -0
        return;
    }

    if (shortDecimalText(x, decimalSep, out))
        return;

    // Correctly rounded 15 significant digits: "d.ddddddddddddde+XX". The rounding may carry into
    // the exponent (9.999999999999999 -> 1.00000000000000e+01), so the decision between fixed and
    // scientific form is taken on the rounded exponent.
    // The shortest form that reads back as x is quicker to find, and when it has at most 15
    // digits they are the 15-digit rounding's: a normal double lies closer to it than half a
    // 15-digit step. (Not so for subnormals, whose steps are coarse.)
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    const auto shortestDigits = std::count_if(buf, std::find(buf, res.ptr, 'e'),
                                              [](char ch) { return ch >= '0' && ch <= '9'; });
    if (shortestDigits > SignificantDigits || std::fabs(x) < std::numeric_limits<double>::min())
        res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific,
                            SignificantDigits - 1);
    const char *p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[SignificantDigits];
    int count = 0;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && count < SignificantDigits)
            digits[count++] = *p;
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);
    while (count > 1 && digits[count - 1] == '0')
        --count;

    // Written straight into the buffer, sized for the longest form first: a million numbers
    // make this a loop worth keeping tight. At most "-0.0000" and 15 digits, or a sign, 15
    // digits and a three-digit exponent, plus the separator.
    const auto sepLength = static_cast<std::size_t>(decimalSep.size());
    out.resize(qsizetype(SignificantDigits + 9 + sepLength));
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
    char16_t *o = begin;
    const auto putSeparator = [&] {
        std::copy_n(decimalSep.utf16(), sepLength, o);
        o += sepLength;
    };
    if (negative)
        *o++ = u'-';
    if (exponent >= -5 && exponent < SignificantDigits) {
        if (exponent < 0) {
            *o++ = u'0';
            putSeparator();
            for (int i = -1; i > exponent; --i)
                *o++ = u'0';
            for (int i = 0; i < count; ++i)
                *o++ = char16_t(digits[i]);
        } else {
            for (int i = 0; i <= exponent; ++i)
                *o++ = char16_t(i < count ? digits[i] : '0');
            if (count > exponent + 1) {
                putSeparator();
                for (int i = exponent + 1; i < count; ++i)
                    *o++ = char16_t(digits[i]);
            }
        }
    } else {
        *o++ = char16_t(digits[0]);
        if (count > 1) {
            putSeparator();
            for (int i = 1; i < count; ++i)
                *o++ = char16_t(digits[i]);
        }
        *o++ = u'E';
        *o++ = exponent < 0 ? u'-' : u'+';
        char exponentDigits[8];
        const auto end = std::to_chars(exponentDigits, exponentDigits + sizeof exponentDigits,
                                       exponent < 0 ? -exponent : exponent)
                             .ptr;
        for (const char *d = exponentDigits; d != end; ++d)
            *o++ = char16_t(*d);
    }
    out.truncate(qsizetype(o - begin));
}

QString numberText(double x, QStringView decimalSep)
{
    QString out;
    numberText(x, decimalSep, out);
    return out;
}

QString numberText(double x)
{
    return numberText(x, decimalSeparator());
}

QString dateTimeText(double serial, const QLocale &locale)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= EndSerial)
        return numberText(serial, locale.decimalPoint());

    // Whole milliseconds, rounded, so that 0.999999999 of a day turns into the next midnight
    // instead of 23:59:59.
    const auto totalMs = static_cast<qint64>(std::llround(serial * MsPerDay));
    const qint64 day = totalMs / 86'400'000;
    const int msOfDay = static_cast<int>(totalMs % 86'400'000);
    const QString time =
        QTime::fromMSecsSinceStartOfDay(msOfDay).toString(QStringLiteral("HH:mm:ss"));
    if (day == 0)
        return time;

    // The 1900 date system counts a 29 February 1900 that never was (serial 60): serials before it
    // are one day later than days since 1899-12-30 would say.
    const QDate date =
        day < 61 ? QDate(1899, 12, 31).addDays(day) : QDate(1899, 12, 30).addDays(day);
    const QString dateText = locale.toString(date, QLocale::ShortFormat);
    if (msOfDay == 0)
        return dateText;
    return dateText + QLatin1Char(' ') + time;
}

QString dateTimeText(double serial)
{
    return dateTimeText(serial, QLocale());
}

QString cellText(const CellValue &value, int row, int col, const QString &sheetName)
{
    switch (value.kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Text:
        return value.text.toString();
    case CellKind::Number:
        return numberText(value.number);
    case CellKind::Boolean:
        return value.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case CellKind::DateTime:
        return dateTimeText(value.number);
    case CellKind::Error:
        throw ConversionError(QStringLiteral("工作表“%1”的单元格%2是错误值“%3”，无法转换为文字。")
                                  .arg(sheetName, cellName(row, col), value.text.toString()));
    case CellKind::MissingValue:
        throw ConversionError(
            QStringLiteral("工作表“%1”的单元格%2是公式，但文件中没有保存它的计算结果，其值未知。"
                           "请先在电子表格程序（如Excel或WPS表格）中打开并保存该工作簿，再导入。")
                .arg(sheetName, cellName(row, col)));
    }
    return {};
}

} // namespace kpxml
