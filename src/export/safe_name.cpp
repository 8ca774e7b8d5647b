// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/safe_name.h"

#include "model/error.h"

namespace kpxml {

namespace {

bool isForbidden(char16_t c) noexcept
{
    switch (c) {
    case u'\\':
    case u'/':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        return c < 32 || c == 127;
    }
}

// Windows keeps these names for devices, in any case and with any extension ("nul.txt" is NUL):
// a folder or file of such a name cannot be made or copied there.
bool isReservedOnWindows(QStringView name) noexcept
{
    const qsizetype dot = name.indexOf(u'.');
    QStringView base = dot < 0 ? name : name.first(dot);
    while (base.endsWith(u' ')) // "NUL .txt" is NUL too
        base.chop(1);
    static constexpr QStringView Devices[] = {u"CON", u"PRN", u"AUX", u"NUL"};
    for (const QStringView device : Devices) {
        if (base.compare(device, Qt::CaseInsensitive) == 0)
            return true;
    }
    return base.size() == 4
        && (base.first(3).compare(u"COM", Qt::CaseInsensitive) == 0
            || base.first(3).compare(u"LPT", Qt::CaseInsensitive) == 0)
        && base[3] >= u'1' && base[3] <= u'9';
}

} // namespace

QString safeNameComponent(QStringView trimmedName)
{
    bool onlyDots = true;
    for (QChar c : trimmedName)
        onlyDots = onlyDots && c == u'.';
    if (onlyDots)
        throw Error(
            QStringLiteral("购方名称“%1”不能用作文件夹或文件名，请修改购方名称").arg(trimmedName));

    QString safe;
    safe.reserve(trimmedName.size());
    for (qsizetype i = 0; i < trimmedName.size(); ++i) {
        const char16_t c = trimmedName[i].unicode();
        if (c == u'.' && i + 1 < trimmedName.size() && trimmedName[i + 1] == u'.') {
            safe.append(u'_');
            ++i;
        } else {
            safe.append(isForbidden(c) ? QChar(u'_') : QChar(c));
        }
    }
    // Windows drops a trailing dot or blank, so "甲." would be written as "甲" there.
    if (safe.endsWith(u'.') || safe.endsWith(u' '))
        safe.back() = u'_';
    if (isReservedOnWindows(safe)) {
        const qsizetype dot = safe.indexOf(u'.');
        safe.insert(dot < 0 ? safe.size() : dot, u'_');
    }
    return safe;
}

} // namespace kpxml
