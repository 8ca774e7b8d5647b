// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/sales_columns.h"
#include "model/sales_list.h"

#include <QString>

namespace kpxml::bench {

// The sales list the export and preview benchmarks share: the captions, then rows of mixed
// amounts that pass every check. amountOverride puts one text into every amount cell.
inline SalesList makeBenchList(int rows, const char *amountOverride = nullptr)
{
    SalesList list;
    list.resetTo(ReadColumnCount, rows + 1);
    for (int c = 0; c < ReadColumnCount; ++c)
        list.setCell(c, 0, columnCaption(c));
    for (int r = 1; r <= rows; ++r) {
        list.setCell(0, r, QStringLiteral("六角螺栓M%1").arg(r % 30));
        list.setCell(1, r, QStringLiteral("GB/T 5782"));
        list.setCell(2, r, QStringLiteral("个"));
        list.setCell(3, r, QString::number(r % 97 + 1));
        list.setCell(4, r, QStringLiteral("1.17"));
        list.setCell(5, r,
                     amountOverride ? QString::fromLatin1(amountOverride)
                                    : QStringLiteral("%1.%2").arg(100 + r % 50).arg(r % 100));
        list.setCell(6, r, QStringLiteral("13%"));
        list.setCell(7, r, QStringLiteral("1080101"));
        list.setCell(9, r, QStringLiteral("0"));
    }
    return list;
}

} // namespace kpxml::bench
