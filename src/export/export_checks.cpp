// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/export_checks.h"

#include "export/cell_number.h"
#include "export/export_command.h"
#include "export/split.h"
#include "model/invoice_header.h"
#include "model/messenger.h"
#include "model/sales_list.h"
#include "model/text_rules.h"

#include <QStringList>

namespace kpxml {

namespace {

bool captionsMatch(const TSalesList &list)
{
    for (int col = 0; col < ReadColumnCount; ++col) {
        const SalesColumn &column = SalesColumns[static_cast<std::size_t>(col)];
        if (column.captionTested && trimmedView(list.cellView(col, 0)) != column.caption)
            return false;
    }
    return true;
}

// The order of the columns as the format message gives it, over two lines: the first ends with
// the tax rate and an arrow, the second starts at the commodity code.
QString columnOrderLine(int first, int last, bool arrowAfter)
{
    QString line;
    for (int col = first; col <= last; ++col) {
        line += SalesColumns[static_cast<std::size_t>(col)].formatName;
        if (col < last || arrowAfter)
            line += u'→';
    }
    return line;
}

QString rowText(int row, const char16_t *rest)
{
    return u'第' + QString::number(row) + QString::fromUtf16(rest);
}

} // namespace

std::optional<CheckedList> checkForExport(const TSalesList &list, const TInvoiceHeader &header,
                                          Messenger &messenger, ExportView &view)
{
    if (trimmedView(header.buyerName).isEmpty()) {
        messenger.messageBox(QStringLiteral("购方名称不能为空"), QStringLiteral("提示"),
                             MessageIcon::Warning, MessageButtons::Ok);
        view.setBuyerCaptionRed(true);
        view.focusBuyerName();
        return std::nullopt;
    }
    if (!list.isPresent()) {
        messenger.messageBox(QStringLiteral("请先将Excel格式的销货清单导入本系统？"),
                             QStringLiteral("导出失败"), MessageIcon::Warning, MessageButtons::Ok);
        return std::nullopt;
    }
    if (!captionsMatch(list)) {
        messenger.plainMessage(joinLines({
            QStringLiteral("销货清单格式不对！"),
            QStringLiteral("请参考Exce样板文件，请重新导入！"),
            QStringLiteral("清单表头名称的顺序必须依次为：")
                + columnOrderLine(Column::Name, Column::TaxRate, true),
            columnOrderLine(Column::Code, ReadColumnCount - 1, false),
        }));
        return std::nullopt;
    }

    // The amounts are kept so that the split works on exactly the values tested here.
    CheckedList checked;
    checked.FloatLimt = taxIncludedLimit(header.limitText);
    const QString sep = decimalSeparator();
    const int rowCount = list.RowCount();
    checked.amounts.reserve(static_cast<std::size_t>(std::max(rowCount - 1, 0)));
    for (int r = 1; r < rowCount; ++r) {
        const double amount = static_cast<double>(cellNumber(list, Column::Amount, r, sep));
        checked.amounts.push_back(amount);
        checked.FloatSum += amount;
        if (amount >= checked.FloatLimt) {
            const QString text = rowText(r, u"行的金额超过发票限额，请更改发票清单或调整发票限额！");
            messenger.messageBox(text, QStringLiteral("单行金额超限提示"), MessageIcon::Error,
                                 MessageButtons::Ok);
            view.setCurrentCell(Column::Amount, r);
            view.setErrorLine(text);
            return std::nullopt;
        }
        // Only the upper bounds of the two flags are tested; negative values pass.
        if (!trimmedView(list.cellView(Column::PolicyFlag, r)).isEmpty()
            && cellInteger(list, Column::PolicyFlag, r) > 1) {
            messenger.plainMessage(joinLines({
                rowText(r, u"行是否使用优惠政策标识的数值不合法，请检查！"),
                QStringLiteral("是否使用优惠政策标识的合法范围值是；0不使用，1使用"),
            }));
            return std::nullopt;
        }
        if (!trimmedView(list.cellView(Column::ZeroRateFlag, r)).isEmpty()
            && cellInteger(list, Column::ZeroRateFlag, r) > 3) {
            messenger.plainMessage(joinLines({
                rowText(r, u"行零税率标识的数值不合法，请检查！"),
                QStringLiteral("零税率标识的合法范围值是：空：非零税率，0:出口退税，1：免税，2：不征收，3：普通零税率"),
            }));
            return std::nullopt;
        }
    }
    return checked;
}

} // namespace kpxml
