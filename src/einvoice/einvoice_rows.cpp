// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/einvoice_rows.h"

#include "einvoice/buyer_fields.h"
#include "einvoice/einvoice_template.h"
#include "export/cell_messages.h"
#include "export/split.h"
#include "model/decimal_text.h"
#include "model/invoice_header.h"
#include "model/sales_columns.h"
#include "model/sales_list.h"
#include "model/tax_rate.h"
#include "model/text_rules.h"

#include <QFileInfo>

namespace kpxml::einvoice {

namespace {

constexpr std::array<QStringView, static_cast<std::size_t>(InvoiceField::Count)> InvoiceHeaders{
    u"发票流水号",         u"发票类型",   u"是否含税",   u"购买方名称",
    u"购买方纳税人识别号", u"购买方地址", u"购买方电话", u"购买方开户银行",
    u"购买方银行账号",     u"备注",       u"收款人",     u"复核人",
};

constexpr std::array<QStringView, static_cast<std::size_t>(LineField::Count)> LineHeaders{
    u"发票流水号",
    u"项目名称",
    u"商品和服务税收编码",
    u"规格型号",
    u"单位",
    u"数量",
    u"单价",
    u"金额",
    u"税率",
    u"折扣金额",
    u"是否使用优惠政策",
    u"优惠政策类型",
};

// The list's column each line field comes from, to name the cell of a refused value.
constexpr std::array<int, static_cast<std::size_t>(LineField::Count)> LineSourceColumn{
    -1,
    Column::Name,
    Column::Code,
    Column::Model,
    Column::Unit,
    Column::Quantity,
    Column::Price,
    Column::Amount,
    Column::TaxRate,
    Column::Discount,
    Column::PolicyFlag,
    Column::PolicyText,
};

// The fields without which the platform takes no row: their columns must be in the template.
constexpr std::array RequiredInvoiceFields{InvoiceField::Serial, InvoiceField::Kind,
                                           InvoiceField::TaxIncluded, InvoiceField::BuyerName};
constexpr std::array RequiredLineFields{LineField::Serial, LineField::Name, LineField::Code,
                                        LineField::Amount, LineField::Rate};

// The number of characters the platform counts: a character outside the BMP is one.
qsizetype characterCount(const QString &text)
{
    qsizetype n = text.size();
    for (const QChar c : text)
        if (c.isLowSurrogate())
            --n;
    return n;
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

QString missingHeaderMessage(const Layout &layout, QStringView sheet, QStringView header)
{
    return QStringLiteral("数电发票模板“%1”的工作表“%2”中没有“%3”列，请从电子发票服务平台重新下载"
                          "批量开具模板后再导出")
        .arg(layout.templateName, sheet.toString(), header.toString());
}

// Puts checked values into a row of one sheet.
class RowWriter
{
public:
    RowWriter(const Layout &layout, QStringView sheet)
        : m_layout(layout)
        , m_sheet(sheet)
    {
    }

    // `where` is how a message names the row: "第12行" or "第3份发票".
    void put(SheetRow &row, const TemplateColumn *column, QStringView header, QString value,
             const QString &where, int listRow, int listCol) const
    {
        if (value.isEmpty())
            return;
        if (!column)
            throw Error(missingHeaderMessage(m_layout, m_sheet, header));
        if (hasControlCharacter(value))
            throw Refusal(QStringLiteral("%1的“%2”含有换行符或其他控制字符，数电发票模板不接受，"
                                         "请修改后再导出")
                              .arg(where, column->header),
                          listRow, listCol);
        if (column->maxLength && value.size() > *column->maxLength) {
            const qsizetype count = characterCount(value);
            if (count > *column->maxLength)
                throw Refusal(QStringLiteral("%1的“%2”有%3个字符，超过数电发票模板允许的%4个"
                                             "字符（不会截断），请修改后再导出")
                                  .arg(where, column->header, QString::number(count),
                                       QString::number(*column->maxLength)),
                              listRow, listCol);
        }
        if (!column->allowedValues.isEmpty() && !column->allowedValues.contains(value))
            throw Refusal(QStringLiteral("%1的“%2”为“%3”，不是数电发票模板中该列可选的值（%4），"
                                         "请修改后再导出")
                              .arg(where, column->header, shownCellText(value),
                                   column->allowedValues.join(u'、')),
                          listRow, listCol);
        const auto index = static_cast<std::size_t>(column->index);
        if (row.size() <= index)
            row.resize(index + 1);
        row[index] = std::move(value);
    }

private:
    const Layout &m_layout;
    QStringView m_sheet;
};

QString rowName(int row)
{
    return u'第' + QString::number(row) + u'行';
}

// The values of one goods row, checked, from the row's record and its texts.
class LineReader
{
public:
    explicit LineReader(const SalesList &list)
        : m_list(list)
    {
    }

    QStringView cell(int col, int row) const { return trimmedView(m_list.cellView(col, row)); }

    QString name(int row) const
    {
        const QStringView text = cell(Column::Name, row);
        if (text.isEmpty())
            throw Refusal(rowName(row)
                              + QStringLiteral("没有填写名称，数电发票的“项目名称”不能为空"),
                          row, Column::Name);
        return text.toString();
    }

    QString code(const SalesRow &values) const
    {
        const int row = values.row;
        if (values.codeEmpty)
            throw Refusal(rowName(row)
                              + QStringLiteral("没有填写商品编码，数电发票的“商品和服务税收编码”"
                                               "不能为空"),
                          row, Column::Code);
        return paddedCommodityCode(cell(Column::Code, row));
    }

    DecimalDigits number(const Figure &figure, int col, int row) const
    {
        const QStringView text = cell(col, row);
        std::optional<DecimalDigits> d = figure.digits(text);
        if (!d)
            throw Refusal(notANumberMessage(col, row, text), row, col);
        return std::move(*d);
    }

    // Quantity and unit price: as the sheet holds them, at most 13 places.
    QString figure(const Figure &figure, int col, int row) const
    {
        if (figure.empty)
            return QString();
        std::optional<QString> text = withAtMostDecimals(number(figure, col, row), 13);
        if (!text)
            throw Refusal(
                rowName(row)
                    + QStringLiteral("的%1“%2”超过13位小数，数电发票最多允许13位小数，"
                                     "请在销货清单中修正后再导出")
                          .arg(SalesColumns[static_cast<std::size_t>(col)].formatName.toString(),
                               shownCellText(cell(col, row))),
                row, col);
        return std::move(*text);
    }

    TaxRate rate(const SalesRow &values) const
    {
        const std::optional<TaxRate> rate = values.rate.rate;
        if (!rate || !isTakenBy(*rate, RateTaker::EinvoicePlatform))
            throw Refusal(rowName(values.row)
                              + QStringLiteral("的税率“%1”不是数电发票可用的税率，可用的税率：")
                                    .arg(shownCellText(cell(Column::TaxRate, values.row)))
                              + acceptedTaxRatesText(RateTaker::EinvoicePlatform),
                          values.row, Column::TaxRate);
        return *rate;
    }

    QString twoPlaces(const DecimalDigits &d, int col, int row) const
    {
        std::optional<QString> text = withTwoDecimals(d);
        if (!text)
            throw Refusal(
                rowName(row)
                    + QStringLiteral("的%1“%2”有两位以上的小数，数电发票只接受两位小数，"
                                     "请在销货清单中修正后再导出")
                          .arg(SalesColumns[static_cast<std::size_t>(col)].formatName.toString(),
                               shownCellText(cell(col, row))),
                row, col);
        return std::move(*text);
    }

    // The discount: empty, or from 0 up to the line's amount.
    QString discount(const SalesRow &values, std::int64_t amountCents) const
    {
        const int row = values.row;
        if (values.discount.empty)
            return QString();
        const DecimalDigits d = number(values.discount, Column::Discount, row);
        QString text = twoPlaces(d, Column::Discount, row);
        const std::optional<std::int64_t> value = cents(d);
        if (!value || *value < 0 || *value > amountCents)
            throw Refusal(rowName(row)
                              + QStringLiteral("的折扣额“%1”不在0到该行金额之间，请修改后再导出")
                                    .arg(shownCellText(cell(Column::Discount, row))),
                          row, Column::Discount);
        // No discount is no discount line: the platform would add one for "0.00".
        return *value == 0 ? QString() : text;
    }

    static bool usesPolicy(const SalesRow &values)
    {
        return !values.policyFlag.empty && values.policyFlag.value == 1;
    }

    QString policyType(int row) const
    {
        const QStringView text = cell(Column::PolicyText, row);
        if (text.isEmpty())
            throw Refusal(rowName(row)
                              + QStringLiteral("的是否优惠政策标志为1，但没有填写优惠政策说明，"
                                               "数电发票需要“优惠政策类型”"),
                          row, Column::PolicyText);
        return text.toString();
    }

private:
    const SalesList &m_list;
};

} // namespace

QStringView headerOf(InvoiceField field)
{
    return InvoiceHeaders[static_cast<std::size_t>(field)];
}

QStringView headerOf(LineField field)
{
    return LineHeaders[static_cast<std::size_t>(field)];
}

Layout layoutOf(const Template &workbookTemplate)
{
    Layout layout;
    for (std::size_t i = 0; i < layout.invoice.size(); ++i)
        layout.invoice[i] = workbookTemplate.column(TemplateSheet::Invoices, InvoiceHeaders[i]);
    for (std::size_t i = 0; i < layout.line.size(); ++i)
        layout.line[i] = workbookTemplate.column(TemplateSheet::Lines, LineHeaders[i]);
    layout.templateName = QFileInfo(workbookTemplate.path()).fileName();
    return layout;
}

QString invoiceSerial(const QDateTime &exportTime, int number)
{
    return exportTime.toString(QStringLiteral("yyMMddHHmmsszzz"))
        + QStringLiteral("%1").arg(number, 5, 10, QChar(u'0'));
}

EinvoiceRows buildRows(const SalesList &list, const InvoiceHeader &header,
                       const InvoiceSplit &split, InvoiceKind kind, const QDateTime &exportTime,
                       const Layout &layout)
{
    for (const InvoiceField f : RequiredInvoiceFields)
        if (!layout.invoice[static_cast<std::size_t>(f)])
            throw Error(missingHeaderMessage(layout, InvoiceSheetName, headerOf(f)));
    for (const LineField f : RequiredLineFields)
        if (!layout.line[static_cast<std::size_t>(f)])
            throw Error(missingHeaderMessage(layout, LineSheetName, headerOf(f)));
    if (split.invoiceCount > MaxInvoicesPerExport)
        throw Refusal(
            QStringLiteral("本次导出共%1份发票，一次最多导出%2份，请提高发票限额或把销货"
                           "清单分成几次导出")
                .arg(QString::number(split.invoiceCount), QString::number(MaxInvoicesPerExport)));

    // The buyer's fields are the same on every invoice; only the serial differs.
    const SplitField address = splitAddressPhone(header.buyer.addressPhone);
    const SplitField bank = splitBankAccount(header.buyer.bankAccount);
    std::array<QString, static_cast<std::size_t>(InvoiceField::Count)> buyer;
    const auto set = [&](InvoiceField f, QString v) { buyer[static_cast<std::size_t>(f)] = v; };
    set(InvoiceField::Kind, invoiceKindText(kind));
    set(InvoiceField::TaxIncluded, QStringLiteral("是"));
    set(InvoiceField::BuyerName, header.buyerName);
    set(InvoiceField::BuyerTaxNumber, header.buyer.taxNumber);
    set(InvoiceField::BuyerAddress, address.first);
    set(InvoiceField::BuyerPhone, address.tail);
    set(InvoiceField::BuyerBank, bank.first);
    set(InvoiceField::BuyerAccount, bank.tail);
    set(InvoiceField::Remarks, header.remarks);
    set(InvoiceField::Payee, header.buyer.payee);
    set(InvoiceField::Reviewer, header.buyer.reviewer);

    const RowWriter invoiceWriter(layout, InvoiceSheetName);
    const RowWriter lineWriter(layout, LineSheetName);
    const LineReader reader(list);
    const LargeVector<SalesRow> &records = list.itemRows();
    // A split past the list's end reads empty cells there, which the checks below refuse.
    SalesRow pastTheEnd;
    EinvoiceRows rows;
    const auto invoiceCount = static_cast<std::size_t>(split.invoiceCount);
    rows.invoices.reserve(invoiceCount);
    rows.linesPerInvoice = split.rowsPerInvoice;
    rows.totalCents.assign(invoiceCount, 0);
    rows.netCents.assign(invoiceCount, 0);
    int listRow = 1;
    for (std::size_t i = 0; i < invoiceCount; ++i) {
        const int number = static_cast<int>(i) + 1;
        const QString serial = invoiceSerial(exportTime, number);
        const QString where = u'第' + QString::number(number) + QStringLiteral("份发票");
        SheetRow &invoiceRow = rows.invoices.emplace_back();
        for (std::size_t f = 0; f < buyer.size(); ++f) {
            const QString &value =
                f == static_cast<std::size_t>(InvoiceField::Serial) ? serial : buyer[f];
            invoiceWriter.put(invoiceRow, layout.invoice[f], InvoiceHeaders[f], value, where, -1,
                              -1);
        }

        for (int k = 0; k < split.rowsPerInvoice[i]; ++k, ++listRow) {
            const int r = listRow;
            SheetRow &lineRow = rows.lines.emplace_back();
            const QString here = rowName(r);
            const auto put = [&](LineField f, QString value) {
                const auto fi = static_cast<std::size_t>(f);
                lineWriter.put(lineRow, layout.line[fi], LineHeaders[fi], std::move(value), here,
                               LineSourceColumn[fi] < 0 ? -1 : r, LineSourceColumn[fi]);
            };
            pastTheEnd.row = r;
            const SalesRow &values = static_cast<std::size_t>(r) <= records.size()
                ? records[static_cast<std::size_t>(r - 1)]
                : pastTheEnd;
            const DecimalDigits amount = reader.number(values.amount, Column::Amount, r);
            const QString amountText = reader.twoPlaces(amount, Column::Amount, r);
            const std::optional<std::int64_t> amountCents = cents(amount);
            if (!amountCents
                || !values.amount
                        .hasValue) // beyond any invoice limit; the review lets none through
                throw Refusal(notANumberMessage(Column::Amount, r, reader.cell(Column::Amount, r)),
                              r, Column::Amount);
            const TaxRate rate = reader.rate(values);
            put(LineField::Serial, serial);
            put(LineField::Name, reader.name(r));
            put(LineField::Code, reader.code(values));
            put(LineField::Model, reader.cell(Column::Model, r).toString());
            put(LineField::Unit, reader.cell(Column::Unit, r).toString());
            put(LineField::Quantity, reader.figure(values.quantity, Column::Quantity, r));
            put(LineField::Price, reader.figure(values.price, Column::Price, r));
            put(LineField::Amount, amountText);
            put(LineField::Rate, slvText(rate));
            put(LineField::Discount, reader.discount(values, *amountCents));
            if (LineReader::usesPolicy(values)) {
                put(LineField::UsesPolicy, QStringLiteral("是"));
                put(LineField::PolicyType, reader.policyType(r));
            }
            rows.totalCents[i] += *amountCents;
            // Each line's amount without tax rounded to the cent as the invoice shows it.
            rows.netCents[i] += fixedHundredths(withoutTaxAt(values.amount.value, rate));
        }
    }
    return rows;
}

} // namespace kpxml::einvoice
