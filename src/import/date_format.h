// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

namespace kpxml {

// Workbooks store dates and times as plain numbers (serial days); only the cell's number format
// tells them apart. Both readers use these two tests to decide that a number is a date or time.

// The built-in number formats that show a date or time: 14-22 and 45-47 everywhere, 27-36 and
// 50-58 in files written with a Chinese (or other East Asian) locale, where those ids hold the
// local date forms such as yyyy"年"m"月"d"日".
bool isBuiltinDateFormat(int numFmtId) noexcept;

// A custom format code shows a date or time when it has one of the letters y m d h s (either
// case) or 年 月 日 时 分 秒 outside quoted literals "...", escaped characters \x, and brackets
// [...]; an elapsed-time bracket ([h], [mm], [ss]) counts as time. Examples:
//   yyyy-mm-dd            date        0.00"天"           not a date
//   [h]:mm                time        [Red]#,##0;-0      not a date
//   yyyy"年"m"月"         date        0.0 \d             not a date
//   [$-804]aaaa           not a date  General            not a date
bool isDateFormatCode(QStringView code) noexcept;

} // namespace kpxml
