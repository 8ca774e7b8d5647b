// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/safe_name.h"

#include "model/error.h"

namespace kpxml {

namespace {

bool isForbidden(char16_t c) noexcept
{
    switch (c) {
    case u'\\': case u'/': case u':': case u'*': case u'?':
    case u'"': case u'<': case u'>': case u'|':
        return true;
    default:
        return c < 32 || c == 127;
    }
}

} // namespace

QString safeNameComponent(QStringView trimmedName)
{
    bool onlyDots = true;
    for (QChar c : trimmedName)
        onlyDots = onlyDots && c == u'.';
    if (onlyDots)
        throw Error(QStringLiteral("购方名称“%1”不能用作文件夹或文件名，请修改购方名称").arg(trimmedName));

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
    return safe;
}

} // namespace kpxml
