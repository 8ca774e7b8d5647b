// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/export_checks.h"

#include "export/cell_messages.h"
#include "model/invoice_header.h"
#include "model/sales_columns.h"
#include "model/sales_list.h"
#include "model/text_rules.h"

#include <QStringList>

namespace kpxml {

namespace {

using Kind = ExportFinding::Kind;
using Shown = ExportFinding::Shown;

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

ExportFinding messageBox(Kind kind, QString text, QString title, MessageIcon icon)
{
    ExportFinding f;
    f.kind = kind;
    f.shown = Shown::MessageBox;
    f.text = std::move(text);
    f.title = std::move(title);
    f.icon = icon;
    return f;
}

ExportFinding plainMessage(Kind kind, int row, int col, QString text)
{
    ExportFinding f;
    f.kind = kind;
    f.shown = Shown::PlainMessage;
    f.text = std::move(text);
    f.row = row;
    f.col = col;
    return f;
}

ExportFinding conversionError(int row, int col, QString text)
{
    ExportFinding f;
    f.kind = Kind::NotANumber;
    f.shown = Shown::ConversionError;
    f.text = std::move(text);
    f.row = row;
    f.col = col;
    return f;
}

// A box with the error icon that also points at the cell and keeps the text in sight.
ExportFinding cellBox(Kind kind, int row, int col, QString text, QString title)
{
    ExportFinding f = messageBox(kind, std::move(text), std::move(title), MessageIcon::Error);
    f.row = row;
    f.col = col;
    f.marksCell = true;
    return f;
}

// The checks of one item row, in the order the export runs them; the first failure, if any.
// `compared` receives the amount that is tested against the limit and summed.
class RowChecker
{
public:
    RowChecker(const SalesList &list, TaxMode mode, double limit)
        : m_list(list)
        , m_mode(mode)
        , m_limit(limit)
    {
    }

    std::optional<ExportFinding> check(const SalesRow &row, double &compared) const
    {
        const int r = row.row;
        if (!row.amount.hasValue())
            return conversionError(r, Column::Amount,
                                   notANumberMessage(Column::Amount, r, cell(Column::Amount, r)));
        if (m_mode == TaxMode::Factor) {
            compared = static_cast<double>(row.amount.value());
        } else {
            if (!row.rate.rate)
                return badRate(r);
            // The amount without tax exactly as the invoice file's Je carries it, rounded to double.
            compared = static_cast<double>(withoutTaxAt(row.amount.value(), *row.rate.rate));
        }
        if (compared >= m_limit)
            return cellBox(Kind::OverLimit, r, Column::Amount,
                           rowText(r, u"行的金额超过发票限额，请更改发票清单或调整发票限额！"),
                           QStringLiteral("单行金额超限提示"));
        // Only the upper bounds of the two flags are tested; negative values pass.
        if (auto f = flag(row.policyFlag, r, Column::PolicyFlag, 1, Kind::PolicyFlag,
                          u"行是否使用优惠政策标识的数值不合法，请检查！",
                          u"是否使用优惠政策标识的合法范围值是；0不使用，1使用"))
            return f;
        if (auto f = flag(row.zeroRateFlag, r, Column::ZeroRateFlag, 3, Kind::ZeroRateFlag,
                          u"行零税率标识的数值不合法，请检查！",
                          u"零税率标识的合法范围值是：空：非零税率，0:"
                          u"出口退税，1：免税，2：不征收，3：普通零税率"))
            return f;
        if (m_mode == TaxMode::PerLineRates && !row.codeIsDigits)
            return badCode(r, cell(Column::Code, r));
        return std::nullopt;
    }

private:
    QStringView cell(int col, int row) const { return trimmedView(m_list.cellView(col, row)); }

    // The message's two lines are made only for a row that fails: every row passes here.
    std::optional<ExportFinding> flag(const FlagCell &value, int r, int col, int highest, Kind kind,
                                      const char16_t *rowLine, const char16_t *rangeLine) const
    {
        if (value.empty)
            return std::nullopt;
        if (!value.value)
            return conversionError(r, col, notAnIntegerMessage(col, r, cell(col, r)));
        if (*value.value > highest)
            return plainMessage(kind, r, col,
                                joinLines({rowText(r, rowLine), QString::fromUtf16(rangeLine)}));
        return std::nullopt;
    }

    ExportFinding badRate(int r) const
    {
        const QStringView text = cell(Column::TaxRate, r);
        const QString what = text.isEmpty() ? rowText(r, u"行没有填写税率")
                                            : rowText(r, u"行的税率“") + shownCellText(text)
                + QStringLiteral("”不是有效的增值税税率");
        return cellBox(Kind::BadTaxRate, r, Column::TaxRate,
                       what + QStringLiteral("，可用的税率：") + acceptedTaxRatesText(),
                       QStringLiteral("税率不合法提示"));
    }

    static ExportFinding badCode(int r, QStringView code)
    {
        // A long code typed into a number cell is kept by the spreadsheet as a number with 15
        // significant digits: the digits after them are gone, and only retyping restores them.
        return cellBox(
            Kind::BadCommodityCode, r, Column::Code,
            rowText(r, u"行的商品编码“") + shownCellText(code)
                + QStringLiteral(
                      "”不是有效的商品编码（只能是最多%1位的数字）。"
                      "请在Excel中把商品编码一列设置为文本格式，重新输入完整的编码后再导入")
                      .arg(CommodityCodeLength),
            QStringLiteral("商品编码不合法提示"));
    }

    const SalesList &m_list;
    TaxMode m_mode;
    double m_limit;
};

} // namespace

std::vector<int> wrongCaptionColumns(const SalesList &list)
{
    std::vector<int> wrong;
    for (int col = 0; col < ReadColumnCount; ++col) {
        const SalesColumn &column = SalesColumns[static_cast<std::size_t>(col)];
        if (column.captionTested && trimmedView(list.cellView(col, 0)) != column.caption)
            wrong.push_back(col);
    }
    return wrong;
}

const QString &buyerNameMissingText()
{
    static const QString text = QStringLiteral("购方名称不能为空");
    return text;
}

ExportReview reviewExport(const SalesList &list, const InvoiceHeader &header, TaxMode mode)
{
    ExportReview review;
    if (header.buyerName.isEmpty())
        review.findings.push_back(messageBox(Kind::BuyerNameMissing, buyerNameMissingText(),
                                             QStringLiteral("提示"), MessageIcon::Warning));
    if (!list.isPresent()) {
        review.findings.push_back(
            messageBox(Kind::ListMissing, QStringLiteral("请先将Excel格式的销货清单导入本系统？"),
                       QStringLiteral("导出失败"), MessageIcon::Warning));
        return review;
    }
    if (const std::vector<int> wrong = wrongCaptionColumns(list); !wrong.empty()) {
        review.findings.push_back(
            plainMessage(Kind::CaptionsWrong, -1, wrong.front(),
                         joinLines({
                             QStringLiteral("销货清单格式不对！"),
                             QStringLiteral("请参考Exce样板文件，请重新导入！"),
                             QStringLiteral("清单表头名称的顺序必须依次为：")
                                 + columnOrderLine(Column::Name, Column::TaxRate, true),
                             columnOrderLine(Column::Code, ReadColumnCount - 1, false),
                         })));
        return review;
    }

    // The limit is an amount without tax: under the factor the rows' tax-included amounts are
    // compared with it times 1.17, under per-line rates their amounts without tax with it.
    review.limit = mode == TaxMode::Factor ? taxIncludedLimit(header.limitText)
                                           : limitWithoutTax(header.limitText);
    const RowChecker checker(list, mode, review.limit);
    const LargeVector<SalesRow> &rows = list.itemRows();
    const std::size_t firstRowFinding = review.findings.size();
    review.amounts.reserve(rows.size());
    for (const SalesRow &row : rows) {
        if (!row.price.hasValue()) {
            const QStringView price = trimmedView(list.cellView(Column::Price, row.row));
            review.failuresWhileWriting.push_back(conversionError(
                row.row, Column::Price, notANumberMessage(Column::Price, row.row, price)));
        }
        double compared = 0;
        if (std::optional<ExportFinding> f = checker.check(row, compared)) {
            review.findings.push_back(std::move(*f));
            review.amounts.clear();
            continue;
        }
        review.total += compared;
        if (review.findings.size() == firstRowFinding)
            review.amounts.push_back(compared);
    }
    // The split does not depend on the buyer name: a look before the export gets it while the
    // name is still to be typed. The export stops at that finding before it uses the split.
    if (review.findings.size() == firstRowFinding)
        review.split = splitInvoices(review.amounts, review.limit);
    return review;
}

} // namespace kpxml
