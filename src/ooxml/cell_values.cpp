// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ooxml/cell_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace kpxml::ooxml {

namespace {

int hexValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// _xHHHH_ at `i`, or -1.
int escapeAt(std::string_view s, std::size_t i) noexcept
{
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_')
        return -1;
    int v = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int h = hexValue(s[k]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

bool isSurrogate(char32_t c) noexcept
{
    return c >= 0xD800 && c <= 0xDFFF;
}

void appendCodePoint(char32_t c, std::u16string &out)
{
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// Digits only, exactly `count` of them.
std::optional<int> fixedDigits(std::string_view s, std::size_t pos, std::size_t count) noexcept
{
    if (pos + count > s.size())
        return std::nullopt;
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

std::int64_t daysFromCivil(std::int64_t y, int m, int d) noexcept
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int daysInMonth(int y, int m) noexcept
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// "HH:MM[:SS[.fff]]" from `pos` to a time-zone suffix or the end, as a fraction of a day.
std::optional<double> parseTime(std::string_view s, std::size_t pos) noexcept
{
    const auto h = fixedDigits(s, pos, 2);
    const auto m = fixedDigits(s, pos + 3, 2);
    if (!h || !m || s[pos + 2] != ':' || *h > 23 || *m > 59)
        return std::nullopt;
    pos += 5;
    double seconds = 0;
    if (pos < s.size() && s[pos] == ':') {
        const auto sec = fixedDigits(s, pos + 1, 2);
        if (!sec || *sec > 59)
            return std::nullopt;
        seconds = *sec;
        pos += 3;
        if (pos < s.size() && s[pos] == '.') {
            double scale = 0.1;
            std::size_t digits = 0;
            for (++pos; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos, ++digits) {
                seconds += (s[pos] - '0') * scale;
                scale /= 10;
            }
            if (digits == 0)
                return std::nullopt;
        }
    }
    // The spreadsheet keeps wall-clock times; an offset or Z is accepted and not applied.
    const std::string_view zone = s.substr(pos);
    const bool zoneOk = zone.empty() || zone == "Z"
        || (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && fixedDigits(zone, 1, 2)
            && zone[3] == ':' && fixedDigits(zone, 4, 2));
    if (!zoneOk)
        return std::nullopt;
    return (*h * 3600.0 + *m * 60.0 + seconds) / 86400.0;
}

} // namespace

void appendDecodedText(std::string_view s, std::u16string &out)
{
    out.reserve(out.size() + s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == '_') {
            const int e = escapeAt(s, i);
            if (e >= 0) {
                char32_t c = static_cast<char32_t>(e);
                std::size_t used = 7;
                if (c >= 0xD800 && c <= 0xDBFF) {
                    // A character beyond the BMP is stored as two escapes, high then low half.
                    const int low = escapeAt(s, i + 7);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        c = 0x10000 + ((c - 0xD800) << 10) + static_cast<char32_t>(low - 0xDC00);
                        used = 14;
                    }
                }
                appendCodePoint(isSurrogate(c) ? U'\uFFFD' : c, out);
                i += used;
                continue;
            }
        }
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            ++i;
            continue;
        }
        // The XML parser hands over valid UTF-8; stay safe on anything else all the same.
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        char32_t c = extra == 3 ? (b & 0x07u) : extra == 2 ? (b & 0x0Fu) : (b & 0x1Fu);
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cont = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cont & 0xC0u) != 0x80u) {
                ok = false;
                break;
            }
            c = (c << 6) | (cont & 0x3Fu);
        }
        if (!ok || c > 0x10FFFF || isSurrogate(c)) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        appendCodePoint(c, out);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

std::optional<std::uint32_t> parseUnsignedInt(std::string_view text) noexcept
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || negative))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

namespace {

// Most stored numbers are short decimals ("3", "12.87", "-0.17"). With at most 15 digits both the
// digits as a whole number and the power of ten are exact doubles, and one division of them is
// correctly rounded: the same value as the general parse, found several times quicker. Anything
// else (an exponent, more digits) is left to the general parse.
std::optional<double> parseShortDecimal(std::string_view text) noexcept
{
    static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    std::uint64_t digits = 0;
    int count = 0;
    int fraction = -1; // digits after the point; -1 before one is seen
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++count > 15)
                return std::nullopt;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (fraction >= 0)
                ++fraction;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            return std::nullopt;
        }
    }
    if (count == 0)
        return std::nullopt;
    double value = static_cast<double>(digits);
    if (fraction > 0)
        value /= PowersOfTen[fraction];
    return negative ? -value : value;
}

} // namespace

std::optional<double> parseNumber(std::string_view text) noexcept
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    // One sign at most: from_chars takes a minus but no plus, so a plus is taken off first and
    // must not leave a minus behind ("+-1").
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    // from_chars would take "inf", "nan" and hexadecimal-free forms alike; only digits may start.
    if (text.empty()
        || !((text.front() >= '0' && text.front() <= '9') || (text.front() == '-' && !plus)
             || text.front() == '.'))
        return std::nullopt;
    if (const auto quick = parseShortDecimal(text))
        return quick;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> parseIsoDateTime(std::string_view s) noexcept
{
    if (s.size() >= 5 && s[2] == ':')
        return parseTime(s, 0);
    const auto y = fixedDigits(s, 0, 4);
    const auto m = fixedDigits(s, 5, 2);
    const auto d = fixedDigits(s, 8, 2);
    if (!y || !m || !d || s[4] != '-' || s[7] != '-' || *m < 1 || *m > 12 || *d < 1
        || *d > daysInMonth(*y, *m))
        return std::nullopt;
    auto days = static_cast<double>(daysFromCivil(*y, *m, *d) - daysFromCivil(1899, 12, 30));
    // 1899-12-30 is day 0, the date part of a bare time; other dates before 1900 do not exist
    // for the spreadsheet.
    if (days < 0 || (days > 0 && *y < 1900))
        return std::nullopt;
    // Serials before 1900-03-01 are one lower: the spreadsheet counts a 29 February 1900.
    if (days > 0 && days < 61)
        days -= 1;
    if (s.size() == 10)
        return days;
    if (s[10] != 'T')
        return std::nullopt;
    const auto time = parseTime(s, 11);
    if (!time)
        return std::nullopt;
    return days + *time;
}

} // namespace kpxml::ooxml
