// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

class QLocale;

namespace kpxml {

struct CellValue;

// The text that a workbook cell gives in the sales list: its stored value, not the text the sheet
// displays. Empty gives "", a text itself (never trimmed), a number its general form (numberText),
// a boolean "True" or "False", a date or time the locale's form (dateTimeText).
// An error value or a formula without a stored result cannot be turned into text: ConversionError
// naming the cell (`row`, `col` from 0) and the sheet.
QString cellText(const CellValue &value, int row, int col, const QString &sheetName);

// A number rounded to 15 significant digits, trailing zeros dropped.
//   fixed form when the integer part has at most 15 digits and |x| >= 0.00001 (after rounding):
//     1234.5 -> "1234.5", 0.00005 -> "0.00005", 123456789012345 -> "123456789012345", 0 -> "0"
//   scientific form otherwise: one digit, the separator and the rest only when there is a rest,
//   "E", the exponent's sign always, its digits without leading zeros:
//     1234567890123456 -> "1.23456789012346E+15", 0.000001 -> "1E-6", 1e20 -> "1E+20"
QString numberText(double x, QStringView decimalSep);
// The same into `out`, replacing what it held: the import formats a million numbers into one.
void numberText(double x, QStringView decimalSep, QString &out);
QString numberText(double x); // the locale's separator

// A date-time serial (days since 1899-12-30, the 1900 date system of spreadsheets from March 1900
// on): the date in the locale's short date form, then, unless it is midnight exactly, a space and
// the time as "HH:mm:ss" (24 hours); a serial below 1 (a time of day alone) gives only the time.
// A serial outside the years 1900 to 9999 is not a date: it gives its numberText.
QString dateTimeText(double serial, const QLocale &locale);
QString dateTimeText(double serial); // the locale's forms

} // namespace kpxml
