// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/sales_columns.h"
#include "model/sales_list.h"

#include <QList>
#include <QString>

namespace kpxml::test {

// One goods line of a test list: one piece, so the unit price equals the amount (with tax).
struct GoodsLine
{
    QString amount;
    QString rate = QStringLiteral("13%");
};

// The caption row, then one row per line: goods 货物1, 货物2, … in boxes (箱), one piece at the
// line's amount and rate, with a 19-digit goods code, as the export and the e-invoice want them.
inline void fillList(SalesList &list, const QList<GoodsLine> &lines)
{
    list.resetTo(ReadColumnCount, static_cast<int>(lines.size()) + 1);
    for (int c = 0; c < ReadColumnCount; ++c)
        list.setCell(c, 0, columnCaption(c));
    for (int r = 1; r <= lines.size(); ++r) {
        const GoodsLine &line = lines[r - 1];
        list.setCell(Column::Name, r, QStringLiteral("货物%1").arg(r));
        list.setCell(Column::Unit, r, QStringLiteral("箱"));
        list.setCell(Column::Quantity, r, QStringLiteral("1"));
        list.setCell(Column::Price, r, line.amount);
        list.setCell(Column::Amount, r, line.amount);
        list.setCell(Column::TaxRate, r, line.rate);
        list.setCell(Column::Code, r, QStringLiteral("1060201070000000000"));
    }
}

// The same in a window's list, and the window told (the grid, the totals and the preview follow).
template<typename Window>
requires requires(Window &w)
{
    w.salesListChanged();
}
void fillList(Window &window, const QList<GoodsLine> &lines)
{
    fillList(window.salesList(), lines);
    window.salesListChanged();
}

} // namespace kpxml::test
