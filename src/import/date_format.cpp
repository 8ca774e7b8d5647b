// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/date_format.h"

namespace kpxml {

namespace {

// Both cases are listed, so callers pass characters unfolded; General contains none of these
// letters.
bool isDateLetter(char16_t c) noexcept
{
    switch (c) {
    case u'y':
    case u'Y':
    case u'm':
    case u'M':
    case u'd':
    case u'D':
    case u'h':
    case u'H':
    case u's':
    case u'S':
    case u'年':
    case u'月':
    case u'日':
    case u'时':
    case u'分':
    case u'秒':
        return true;
    default:
        return false;
    }
}

// [h], [hh], [mm], [ss]...: one time letter repeated.
bool isElapsedBracket(QStringView inner) noexcept
{
    // front() needs a non-empty view, so [] is turned away first.
    if (inner.isEmpty())
        return false;
    const char16_t first = QChar::toLower(inner.front().unicode());
    if (first != u'h' && first != u'm' && first != u's')
        return false;
    // A colour can start with a time letter: [Magenta] gets past the first test and fails here at
    // its a.
    for (const QChar c : inner) {
        if (QChar::toLower(c.unicode()) != first)
            return false;
    }
    return true;
}

} // namespace

bool isBuiltinDateFormat(int numFmtId) noexcept
{
    return (numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36)
        || (numFmtId >= 45 && numFmtId <= 47) || (numFmtId >= 50 && numFmtId <= 58);
}

bool isDateFormatCode(QStringView code) noexcept
{
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = code[i].unicode();
        switch (c) {
        case u'"': {
            const qsizetype close = code.indexOf(u'"', i + 1);
            // Without a closing quote the rest is literal, and a date letter before it would
            // already have returned true.
            if (close < 0)
                return false;
            i = close;
            break;
        }
        case u'[': {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0)
                return false;
            // Tested before the skip: in [hh]:mm, i is 0 and close is 3, so the slice is hh.
            if (isElapsedBracket(code.sliced(i + 1, close - i - 1)))
                return true;
            // Skipping the whole bracket keeps the d of [Red] from counting.
            i = close;
            break;
        }
        case u'\\': // an escaped literal
        case u'_':  // _x: space as wide as x
        case u'*':  // *x: fill with x
            // With the loop's own step this passes two characters; at the end of the code it just
            // ends the loop.
            ++i;
            break;
        default:
            if (isDateLetter(c))
                return true;
        }
    }
    return false;
}

} // namespace kpxml
