// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The small value syntaxes of a SpreadsheetML part (stored strings, numbers, dates, unsigned
// attributes), parsed straight from the parser's UTF-8 text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kpxml::ooxml {

// Appends the UTF-16 form of a stored string to `out`. Characters XML cannot carry are stored as
// _xHHHH_ (_x000D_ is a carriage return, _x005F_ an underscore); they are decoded here. Nothing
// else changes: no trimming, no folding of white space.
void appendDecodedText(std::string_view utf8, std::u16string &out);

// An attribute of type xsd:unsignedInt (a row number, a style index, a format id, the active tab):
// the schema collapses blanks (space, tab, CR, LF) at either end, so " 1" is 1; a '+' sign and
// leading zeros are allowed, "-0" is zero. Nothing when it is no such number or above 4294967295.
std::optional<std::uint32_t> parseUnsignedInt(std::string_view text) noexcept;

// A stored number ("12.5", "-3E-05"): finite, in the range of a double. Blanks at either end are
// allowed, nothing else around it.
std::optional<double> parseNumber(std::string_view text) noexcept;

// An ISO 8601 date and/or time as a t="d" cell stores it ("2026-12-16", "2026-12-16T08:30:00",
// "08:30:00") as serial days of the 1900 date system, as the spreadsheet counts them (1900-01-01
// is 1, and 1900-02-29, which the spreadsheet believes in, is 60). Dates before 1900 are refused,
// except 1899-12-30 (day 0, the date of a bare time).
std::optional<double> parseIsoDateTime(std::string_view text) noexcept;

} // namespace kpxml::ooxml
