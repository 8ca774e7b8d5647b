// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/cell_messages.h"

#include "model/sales_columns.h"

#include <algorithm>

namespace kpxml {

namespace {

// Enough of a cell's text to recognise the cell.
constexpr qsizetype ShownChars = 40;

// `col` counts from 0 and is shown from 1, while `row` is shown as it is because row 0 holds the
// captions: column 5 of row 2 reads 第2行第6列.
QString cellProblem(int col, int row, QStringView text, const char16_t *what)
{
    // The three texts go in through one arg() call, so a "%4" typed into a cell is not taken for a
    // placeholder.
    return QStringLiteral("第%1行第%2列（%3）：“%4”%5")
        .arg(row)
        .arg(col + 1)
        .arg(columnCaption(col), shownCellText(text), QString::fromUtf16(what));
}

} // namespace

QString shownCellText(QStringView text)
{
    // first() must not be asked for more than the text holds, hence the min.
    QString shown = text.first(std::min(text.size(), ShownChars)).toString();
    if (text.size() > ShownChars)
        shown += u'…';
    return shown;
}

QString notANumberMessage(int col, int row, QStringView trimmedText)
{
    return cellProblem(col, row, trimmedText, u"不是有效的数字");
}

QString notAnIntegerMessage(int col, int row, QStringView trimmedText)
{
    return cellProblem(col, row, trimmedText, u"不是有效的整数");
}

} // namespace kpxml
