// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/text_rules.h"

#include <QLocale>

namespace kpxml {

namespace {
// Cuts blanks and control characters off both ends of a text, as a view or as a copy, and supplies
// the decimal separator.
constexpr bool isTrimmed(QChar c) noexcept
{
    return c.unicode() <= 32;
}
} // namespace

QStringView trimmedView(QStringView text) noexcept
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    // In an all-blank text begin has already reached end, so this loop never runs.
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString trimmed(QStringView text)
{
    return trimmedView(text).toString();
}

QString decimalSeparator()
{
    return QLocale().decimalPoint();
}

} // namespace kpxml
