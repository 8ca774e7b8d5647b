// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/einvoice_rows.h"

#include "einvoice/einvoice_template.h"
#include "export/export_fixtures.h"
#include "export/split.h"
#include "model/invoice_header.h"

#include <QTest>

using namespace kpxml;
using namespace kpxml::einvoice;
using namespace Qt::StringLiterals;

namespace {

// The columns as the platform's current template has them, with its limits and drop-downs; the
// basic sheet in another order than the fields, as an older layout might be.
struct Columns
{
    std::vector<TemplateColumn> invoice{
        {u"发票流水号"_s, 0, 20, {}},
        {u"发票类型"_s, 1, 10, {u"增值税专用发票"_s, u"普通发票"_s}},
        {u"是否含税"_s, 2, std::nullopt, {u"是"_s, u"否"_s}},
        {u"购买方名称"_s, 3, 100, {}},
        {u"购买方纳税人识别号"_s, 4, 20, {}},
        {u"备注"_s, 5, 230, {}},
        {u"购买方地址"_s, 8, 100, {}},
        {u"购买方电话"_s, 7, 50, {}},
        {u"购买方开户银行"_s, 9, 100, {}},
        {u"购买方银行账号"_s, 6, 100, {}},
        {u"收款人"_s, 10, 16, {}},
        {u"复核人"_s, 11, 16, {}},
    };
    std::vector<TemplateColumn> line{
        {u"发票流水号"_s, 0, 20, {}},
        {u"项目名称"_s, 1, 100, {}},
        {u"商品和服务税收编码"_s, 2, 20, {}},
        {u"规格型号"_s, 3, 40, {}},
        {u"单位"_s, 4, 22, {}},
        {u"数量"_s, 5, 16, {}},
        {u"单价"_s, 6, 16, {}},
        {u"金额"_s, 7, 16, {}},
        {u"税率"_s, 8, 8, {}},
        {u"折扣金额"_s, 9, 16, {}},
        {u"是否使用优惠政策"_s, 10, std::nullopt, {u"是"_s, u"否"_s}},
        {u"优惠政策类型"_s, 11, 15, {u"免税"_s, u"不征税"_s, u"简易征收"_s, u"按3%简易征收"_s}},
    };

    Layout layout() const
    {
        Layout l;
        for (std::size_t f = 0; f < l.invoice.size(); ++f)
            for (const TemplateColumn &c : invoice)
                if (c.header == headerOf(static_cast<InvoiceField>(f)))
                    l.invoice[f] = &c;
        for (std::size_t f = 0; f < l.line.size(); ++f)
            for (const TemplateColumn &c : line)
                if (c.header == headerOf(static_cast<LineField>(f)))
                    l.line[f] = &c;
        l.templateName = u"模板.xlsx"_s;
        return l;
    }
};

QStringList goodsRow(const QString &name, const QString &quantity, const QString &price,
                     const QString &amount, const QString &rate)
{
    return {name,         u"X-1"_s,  u"个"_s,   quantity,  price,     amount,   rate,
            u"1090511"_s, QString(), QString(), QString(), QString(), QString()};
}

InvoiceHeader fullHeader()
{
    InvoiceHeader h;
    h.buyerName = u" 甲公司 "_s;
    h.buyer.taxNumber = u"91110108MA01ABCD2X"_s;
    h.buyer.addressPhone = u"北京市海淀区中关村大街1号 010-62345678"_s;
    h.buyer.bankAccount = u"中国工商银行北京海淀支行 0200001234567890123"_s;
    h.remarks = u"合同号 HT-2026-01"_s;
    h.buyer.payee = u"王五"_s;
    h.buyer.reviewer = u"李四"_s;
    return h.trimmed(); // as the window and the command line hand it over
}

QString cellOf(const SheetRow &row, int col)
{
    return static_cast<std::size_t>(col) < row.size() ? row[static_cast<std::size_t>(col)]
                                                      : QString();
}

const QDateTime At(QDate(2026, 12, 16), QTime(21, 5, 30, 123));

} // namespace

class EinvoiceRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void testInvoicesAndLines();
    void testLineRefusals_data();
    void testLineRefusals();
    void testHeaderRefusals_data();
    void testHeaderRefusals();
    void testSerialsDifferByMillisecond();
};

void EinvoiceRowsTest::testInvoicesAndLines()
{
    QStringList third = goodsRow(u"服务费"_s, QString(), QString(), u"6000"_s, u"6%"_s);
    third[Column::PolicyFlag] = u"1"_s;
    third[Column::PolicyText] = u"免税"_s;
    third[Column::Discount] = u"100.5"_s;
    const SalesList list = test::makeList({
        test::captionRow(),
        goodsRow(u"钢管"_s, u"2.50"_s, u"10.1234567890123"_s, u"2500.31"_s, u"13%"_s),
        goodsRow(u"螺丝"_s, u"100"_s, u"0.5"_s, u"50"_s, u"0.09"_s),
        third,
    });
    InvoiceSplit split{2, {2, 1}, {}};
    const Columns columns;
    const EinvoiceRows rows =
        buildRows(list, fullHeader(), split, InvoiceKind::Special, At, columns.layout());

    QCOMPARE(rows.invoices.size(), std::size_t(2));
    const SheetRow &first = rows.invoices[0];
    QCOMPARE(first,
             (SheetRow{u"26121621053012300001"_s, u"增值税专用发票"_s, u"是"_s, u"甲公司"_s,
                       u"91110108MA01ABCD2X"_s, u"合同号 HT-2026-01"_s, u"0200001234567890123"_s,
                       u"010-62345678"_s, u"北京市海淀区中关村大街1号"_s,
                       u"中国工商银行北京海淀支行"_s, u"王五"_s, u"李四"_s}));
    QCOMPARE(cellOf(rows.invoices[1], 0), u"26121621053012300002"_s);

    QCOMPARE(rows.lines.size(), std::size_t(3));
    QCOMPARE(rows.lines[0],
             (SheetRow{u"26121621053012300001"_s, u"钢管"_s, u"1090511000000000000"_s, u"X-1"_s,
                       u"个"_s, u"2.50"_s, u"10.1234567890123"_s, u"2500.31"_s, u"0.13"_s}));
    QCOMPARE(cellOf(rows.lines[1], 0), u"26121621053012300001"_s);
    QCOMPARE(cellOf(rows.lines[1], 7), u"50.00"_s);
    QCOMPARE(cellOf(rows.lines[1], 8), u"0.09"_s);
    // No quantity or price: the platform works them out from the amount.
    QCOMPARE(rows.lines[2],
             (SheetRow{u"26121621053012300002"_s, u"服务费"_s, u"1090511000000000000"_s, u"X-1"_s,
                       u"个"_s, QString(), QString(), u"6000.00"_s, u"0.06"_s, u"100.50"_s, u"是"_s,
                       u"免税"_s}));

    // With tax as the sheet holds it; without tax each line at its rate, to the cent.
    QCOMPARE(rows.totalCents, (std::vector<std::int64_t>{255031, 600000}));
    QCOMPARE(rows.netCents, (std::vector<std::int64_t>{221266 + 4587, 566038}));
}

void EinvoiceRowsTest::testLineRefusals_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("markedCol");
    QTest::addColumn<QString>("message");

    QTest::newRow("a rate the platform no longer has")
        << int(Column::TaxRate) << u"17%"_s << int(Column::TaxRate)
        << u"第2行的税率“17%”不是数电发票可用的税率，可用的税率：13%、9%、6%、5%、3%、1.5%、1%、0"_s;
    QTest::newRow("an amount of three places")
        << int(Column::Amount) << u"10.005"_s << int(Column::Amount)
        << u"第2行的金额“10.005”有两位以上的小数，数电发票只接受两位小数，请在销货清单中修正后再导出"_s;
    QTest::newRow("a price of fourteen places")
        << int(Column::Price) << u"0.12345678901234"_s << int(Column::Price)
        << u"第2行的单价“0.12345678901234”超过13位小数，数电发票最多允许13位小数，请在销货清单中修正后再导出"_s;
    QTest::newRow("a quantity that is no number")
        << int(Column::Quantity) << u"十"_s << int(Column::Quantity)
        << u"第2行第4列（数量）：“十”不是有效的数字"_s;
    QTest::newRow("a discount above the amount")
        << int(Column::Discount) << u"10.01"_s << int(Column::Discount)
        << u"第2行的折扣额“10.01”不在0到该行金额之间，请修改后再导出"_s;
    QTest::newRow("a negative discount")
        << int(Column::Discount) << u"-1"_s << int(Column::Discount)
        << u"第2行的折扣额“-1”不在0到该行金额之间，请修改后再导出"_s;
    QTest::newRow("no name") << int(Column::Name) << QString() << int(Column::Name)
                             << u"第2行没有填写名称，数电发票的“项目名称”不能为空"_s;
    QTest::newRow("no commodity code")
        << int(Column::Code) << QString() << int(Column::Code)
        << u"第2行没有填写商品编码，数电发票的“商品和服务税收编码”不能为空"_s;
    QTest::newRow("a model too long, never cut")
        << int(Column::Model) << QString(41, u'型') << int(Column::Model)
        << u"第2行的“规格型号”有41个字符，超过数电发票模板允许的40个字符（不会截断），请修改后再导出"_s;
    QTest::newRow("a character beyond the BMP counts once")
        << int(Column::Model) << QString(39, u'型') + u"𠀀"_s << -2 << QString();
    QTest::newRow("a line break inside a name")
        << int(Column::Name) << u"钢\n管"_s << int(Column::Name)
        << u"第2行的“项目名称”含有换行符或其他控制字符，数电发票模板不接受，请修改后再导出"_s;
    QTest::newRow("a policy the drop-down does not offer")
        << int(Column::PolicyText) << u"即征即退"_s << int(Column::PolicyText)
        << u"第2行的“优惠政策类型”为“即征即退”，不是数电发票模板中该列可选的值（免税、不征税、简易征收、按3%简易征收），请修改后再导出"_s;
    QTest::newRow("a policy without its type")
        << int(Column::PolicyText) << QString() << int(Column::PolicyText)
        << u"第2行的是否优惠政策标志为1，但没有填写优惠政策说明，数电发票需要“优惠政策类型”"_s;
}

// Row 2 of the list is changed in one cell; row 1 is fine, so the message names row 2. Every row
// but the policy cases has no policy flag.
void EinvoiceRowsTest::testLineRefusals()
{
    QFETCH(int, col);
    QFETCH(QString, value);
    QFETCH(int, markedCol);
    QFETCH(QString, message);
    QStringList changed = goodsRow(u"钢管"_s, u"1"_s, u"10"_s, u"10"_s, u"13%"_s);
    if (col == Column::PolicyText)
        changed[Column::PolicyFlag] = u"1"_s;
    changed[col] = value;
    const SalesList list = test::makeList(
        {test::captionRow(), goodsRow(u"螺丝"_s, u"1"_s, u"10"_s, u"10"_s, u"13%"_s), changed});
    const Columns columns;
    const InvoiceSplit split{1, {2}, {}};
    if (markedCol == -2) { // taken as it is
        const EinvoiceRows rows =
            buildRows(list, fullHeader(), split, InvoiceKind::Ordinary, At, columns.layout());
        QCOMPARE(cellOf(rows.lines[1], 3), value);
        return;
    }
    try {
        buildRows(list, fullHeader(), split, InvoiceKind::Ordinary, At, columns.layout());
        QFAIL("the row was not refused");
    } catch (const Refusal &refusal) {
        QCOMPARE(refusal.message(), message);
        QCOMPARE(refusal.row(), 2);
        QCOMPARE(refusal.col(), markedCol);
    }
}

void EinvoiceRowsTest::testHeaderRefusals_data()
{
    QTest::addColumn<QString>("remarks");
    QTest::addColumn<QString>("payee");
    QTest::addColumn<bool>("withPayeeColumn");
    QTest::addColumn<QString>("message");

    QTest::newRow("remarks too long")
        << QString(231, u'备') << QString() << true
        << u"第1份发票的“备注”有231个字符，超过数电发票模板允许的230个字符（不会截断），请修改后再导出"_s;
    QTest::newRow("a payee with no column")
        << QString() << u"王五"_s << false
        << u"数电发票模板“模板.xlsx”的工作表“1-发票基本信息”中没有“收款人”列，请从电子发票服务平台重新下载批量开具模板后再导出"_s;
    QTest::newRow("no payee needs no column") << QString() << QString() << false << QString();
}

void EinvoiceRowsTest::testHeaderRefusals()
{
    QFETCH(QString, remarks);
    QFETCH(QString, payee);
    QFETCH(bool, withPayeeColumn);
    QFETCH(QString, message);
    const SalesList list = test::makeList(
        {test::captionRow(), goodsRow(u"螺丝"_s, u"1"_s, u"10"_s, u"10"_s, u"13%"_s)});
    InvoiceHeader header = fullHeader();
    header.remarks = remarks;
    header.buyer.payee = payee;
    const Columns columns;
    Layout layout = columns.layout();
    if (!withPayeeColumn)
        layout.invoice[static_cast<std::size_t>(InvoiceField::Payee)] = nullptr;
    const InvoiceSplit split{1, {1}, {}};
    QString shown;
    try {
        buildRows(list, header, split, InvoiceKind::Ordinary, At, layout);
    } catch (const Error &error) {
        shown = error.message();
    }
    QCOMPARE(shown, message);
}

void EinvoiceRowsTest::testSerialsDifferByMillisecond()
{
    QCOMPARE(invoiceSerial(At, 1), u"26121621053012300001"_s);
    QCOMPARE(invoiceSerial(At, MaxInvoicesPerExport), u"26121621053012399999"_s);
    QVERIFY(invoiceSerial(At.addMSecs(1), 1) != invoiceSerial(At, 1));
}

QTEST_APPLESS_MAIN(EinvoiceRowsTest)
#include "einvoice_rows_test.moc"
