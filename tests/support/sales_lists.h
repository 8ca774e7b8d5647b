// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one way the tests build a sales list: from rows of texts (makeList), or as goods lines
// that the exports take as they stand (goodsList, fillList).

#include "model/sales_columns.h"
#include "model/sales_list.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace kpxml::test {

// Row 0 is the caption row; every row may be shorter than the widest one.
inline SalesList makeList(const QList<QStringList> &rows)
{
    SalesList list;
    qsizetype cols = 0;
    for (const QStringList &row : rows)
        cols = std::max(cols, row.size());
    list.resetTo(static_cast<int>(cols), static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            list.setCell(c, r, rows[r][c]);
    return list;
}

// The captions of the 13 columns the program reads.
inline QStringList captionRow()
{
    QStringList row;
    for (const SalesColumn &column : SalesColumns)
        row.append(column.caption.toString());
    return row;
}

// An item row with the given name and amount; the unit price equals the amount.
inline QStringList itemRow(const QString &name, const QString &amount)
{
    return {name, QString(), QString(), QStringLiteral("1"), amount, amount};
}

// One goods line of a test list: one piece, so the unit price equals the amount (with tax).
struct GoodsLine
{
    QString amount;
    QString rate = QStringLiteral("13%");
};

// The caption row, then one row per line: goods 货物1, 货物2, … in boxes (箱), one piece at the
// line's amount and rate, with a 19-digit goods code, as the export and the e-invoice want them.
inline SalesList goodsList(const QList<GoodsLine> &lines)
{
    QList<QStringList> rows{captionRow()};
    for (int r = 1; r <= lines.size(); ++r) {
        const GoodsLine &line = lines[r - 1];
        rows.append({QStringLiteral("货物%1").arg(r), QString(), QStringLiteral("箱"),
                     QStringLiteral("1"), line.amount, line.amount, line.rate,
                     QStringLiteral("1060201070000000000")});
    }
    return makeList(rows);
}

// The same in a window's list, and the window told (the grid, the totals and the preview follow).
template<typename Window>
requires requires(Window &w)
{
    w.salesListChanged();
}
void fillList(Window &window, const QList<GoodsLine> &lines)
{
    window.salesList() = goodsList(lines);
    window.salesListChanged();
}

} // namespace kpxml::test
