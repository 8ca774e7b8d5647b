// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/cell_number.h"

#include "model/error.h"
#include "model/sales_list.h"
#include "model/text_rules.h"

#include <algorithm>

namespace kpxml {

namespace {

// A cell may hold a whole paragraph; the message shows enough of it to recognise the cell.
constexpr qsizetype ShownChars = 40;

QString cellProblem(int col, int row, QStringView text, const char16_t *what)
{
    QString shown = text.first(std::min(text.size(), ShownChars)).toString();
    if (text.size() > ShownChars)
        shown += u'…';
    return QStringLiteral("第%1行第%2列（%3）：“%4”%5")
        .arg(row)
        .arg(col + 1)
        .arg(columnCaption(col), shown, QString::fromUtf16(what));
}

} // namespace

Extended cellNumber(const TSalesList &list, int col, int row, QStringView decimalSep)
{
    const QStringView text = trimmedView(list.cellView(col, row));
    if (const std::optional<Extended> value = tryParseExtended(text, decimalSep))
        return *value;
    throw ConversionError(cellProblem(col, row, text, u"不是有效的数字"));
}

std::int32_t cellInteger(const TSalesList &list, int col, int row)
{
    const QStringView text = trimmedView(list.cellView(col, row));
    if (const std::optional<std::int32_t> value = tryParseInt32(text))
        return *value;
    throw ConversionError(cellProblem(col, row, text, u"不是有效的整数"));
}

} // namespace kpxml
