// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The serial days a workbook stores for dates, in its two date systems. Both readers decide here
// whether a number under a date format is a date, so that an .xls and an .xlsx file give the same
// values.

#include <optional>

namespace kpxml {

// Day 0 of the 1904 date system (1904-01-01) is day 1462 of the 1900 system.
inline constexpr double Days1904 = 1462;
// The day after 9999-12-31, the last day the spreadsheet shows: from here on no year has four
// digits.
inline constexpr double EndSerial = 2958466;

// The serial in the 1900 date system of a number stored under a date format, or nothing when the
// number lies outside the calendar (before day 0 of its date system or after 9999-12-31): the
// spreadsheet shows such a number as ##### and it stays the number it is, never shifted.
inline std::optional<double> dateSerial(double stored, bool date1904) noexcept
{
    const double serial = date1904 ? stored + Days1904 : stored;
    if (!(stored >= 0) || !(serial < EndSerial))
        return std::nullopt;
    return serial;
}

} // namespace kpxml
