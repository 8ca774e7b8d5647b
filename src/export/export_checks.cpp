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
    static const char16_t *const expected[] = {u"名称", u"型号", u"单位", u"数量", u"单价(含税)",
                                               u"金额(含税)"};
    for (int col = 0; col < 6; ++col)
        if (trimmedView(list.cellView(col, 0)) != QStringView(expected[col]))
            return false;
    return true;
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
            QStringLiteral("清单表头名称的顺序必须依次为：名称→型号→单位→数量→单价→金额→税率→"),
            QStringLiteral("商品编码→企业商品编码→是否优惠政策标志→零税率标识→优惠政策说明→折扣额"),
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
