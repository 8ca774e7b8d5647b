// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace kpxml {

// The invoice limits (amounts without tax) a user may pick, in the order the window lists them.
inline QStringList invoiceLimitItems()
{
    return {QStringLiteral("10000"), QStringLiteral("100000"), QStringLiteral("1000000"),
            QStringLiteral("10000000")};
}

// The limit chosen when nobody picked one: "100000".
inline constexpr int DefaultInvoiceLimitIndex = 1;

} // namespace kpxml
