// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The columns of the sales list, in one place: where each sits, the caption the workbook's first
// row carries, the name the export's format message gives it, and how its cells are read. A
// change to a caption or a column is made here and nowhere else.

#include <QString>
#include <QStringView>

#include <array>

namespace kpxml {

// Column indexes, counted from 0.
namespace Column {
inline constexpr int Name = 0, Model = 1, Unit = 2, Quantity = 3, Price = 4, Amount = 5,
                     TaxRate = 6, Code = 7, OwnCode = 8, PolicyFlag = 9, ZeroRateFlag = 10,
                     PolicyText = 11, Discount = 12;
}

// How the program reads a column's cells (each text trimmed first).
enum class ColumnRead {
    Text,           // taken as it is
    Number,         // a decimal number with the locale's separator (the amounts)
    OptionalInteger // empty, or a 32-bit integer (the two flags)
};

struct SalesColumn
{
    QStringView caption;    // the header caption in row 0
    QStringView formatName; // the name in the export's "清单表头名称的顺序" message
    bool captionTested;     // the export refuses a list whose caption here differs
    ColumnRead read;
};

// Columns 0 to 12, the ones the program reads; columns beyond are imported and shown only.
// Columns 4 and 5 are named by their full captions in the test, without "(含税)" in the message;
// the parentheses are ASCII.
inline constexpr std::array<SalesColumn, 13> SalesColumns{{
    {u"名称", u"名称", true, ColumnRead::Text},
    {u"型号", u"型号", true, ColumnRead::Text},
    {u"单位", u"单位", true, ColumnRead::Text},
    {u"数量", u"数量", true, ColumnRead::Text},
    {u"单价(含税)", u"单价", true, ColumnRead::Number},
    {u"金额(含税)", u"金额", true, ColumnRead::Number},
    {u"税率", u"税率", false, ColumnRead::Text},
    {u"商品编码", u"商品编码", false, ColumnRead::Text},
    {u"企业商品编码", u"企业商品编码", false, ColumnRead::Text},
    {u"是否优惠政策标志", u"是否优惠政策标志", false, ColumnRead::OptionalInteger},
    {u"零税率标识", u"零税率标识", false, ColumnRead::OptionalInteger},
    {u"优惠政策说明", u"优惠政策说明", false, ColumnRead::Text},
    {u"折扣额", u"折扣额", false, ColumnRead::Text},
}};

inline constexpr int ReadColumnCount = static_cast<int>(SalesColumns.size());

// The caption of a read column (empty for any other), for messages that point at a cell.
inline QString columnCaption(int col)
{
    if (col < 0 || col >= ReadColumnCount)
        return QString();
    return SalesColumns[static_cast<std::size_t>(col)].caption.toString();
}

} // namespace kpxml
