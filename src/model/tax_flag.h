// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace kpxml {

// The tax flag (含税标志) items, in the order the window lists them: an item's index is the number
// the invoice file carries (0 the list's prices are without tax, 1 with tax, 2 差额税).
inline QStringList taxFlagItems()
{
    return {QStringLiteral("不含税税率"), QStringLiteral("含税税率"), QStringLiteral("差额税")};
}

// The flag chosen when nobody picked one: the sales list's amounts include tax.
inline constexpr int DefaultTaxFlag = 1;

} // namespace kpxml
