// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/sales_row.h"

#include "model/sales_list.h"
#include "model/text_rules.h"

namespace kpxml {

namespace {

// Turns one row of the sales list into a record of parsed values. Each value starts as a trimmed
// view into the list's text pool, so the list must not change during a read, and then goes to the
// figure, rate or flag parser. A flag or rate that does not parse is recorded as a missing value
// for the caller to judge.
QStringView cellOf(const SalesList &list, int col, int row)
{
    return trimmedView(list.cellView(col, row));
}

FlagCell readFlag(QStringView text)
{
    FlagCell flag;
    flag.empty = text.isEmpty();
    if (!flag.empty)
        flag.value = tryParseInt32(text);
    return flag;
}

} // namespace

bool isCommodityCode(QStringView code)
{
    if (code.size() > CommodityCodeLength)
        return false;
    // Compares with '0' to '9' because QChar's own digit test also passes digits of other scripts.
    // An empty code passes, so readSalesRow records codeEmpty beside this result.
    for (const QChar c : code)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString paddedCommodityCode(QStringView code)
{
    QString padded = code.toString();
    // Keeps the fill count positive: "101" gets 16 zeros, a code of 19 or more characters comes
    // back unchanged.
    if (padded.size() < CommodityCodeLength)
        padded.append(QString(CommodityCodeLength - padded.size(), u'0'));
    return padded;
}

Figure readAmount(const SalesList &list, int row, QStringView decimalSep)
{
    return readFigure(cellOf(list, Column::Amount, row), decimalSep);
}

RateCell readRate(const SalesList &list, int row, QStringView decimalSep)
{
    const QStringView text = cellOf(list, Column::TaxRate, row);
    RateCell rate;
    rate.empty = text.isEmpty();
    // An empty text gives nullopt as well, so only `empty` tells a blank cell from a refused rate.
    rate.rate = parseTaxRate(text, decimalSep);
    return rate;
}

SalesRow readSalesRow(const SalesList &list, int row, QStringView decimalSep, const Figure &amount,
                      const RateCell *rate)
{
    SalesRow r;
    r.row = row;
    r.amount = amount;
    r.price = readFigure(cellOf(list, Column::Price, row), decimalSep);
    r.quantity = readFigure(cellOf(list, Column::Quantity, row), decimalSep);
    r.discount = readFigure(cellOf(list, Column::Discount, row), decimalSep);
    // A given rate is taken unchecked, even an empty one, so it must come from this same row.
    r.rate = rate ? *rate : readRate(list, row, decimalSep);
    r.policyFlag = readFlag(cellOf(list, Column::PolicyFlag, row));
    r.zeroRateFlag = readFlag(cellOf(list, Column::ZeroRateFlag, row));
    const QStringView code = cellOf(list, Column::Code, row);
    r.codeEmpty = code.isEmpty();
    r.codeIsDigits = isCommodityCode(code);
    return r;
}

SalesRow readSalesRow(const SalesList &list, int row, QStringView decimalSep)
{
    return readSalesRow(list, row, decimalSep, readAmount(list, row, decimalSep));
}

} // namespace kpxml
