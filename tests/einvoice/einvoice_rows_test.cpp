// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/einvoice_rows.h"

#include "einvoice/einvoice_preview.h"
#include "einvoice/einvoice_template.h"
#include "export/split.h"
#include "model/invoice_header.h"
#include "support/sales_lists.h"

#include <QTest>

using namespace kpxml;
using namespace kpxml::einvoice;

namespace {

// The columns as the platform's current template has them, with its limits and drop-downs; the
// basic sheet in another order than the fields, as an older layout might be.
struct Columns
{
    // Each entry gives the header, the zero-based column, the length limit (nullopt for none) and
    // the drop-down values (empty for free text). Address, phone, bank and account are listed in
    // that order but sit in columns 8, 7, 9 and 6, so writing cells in list order would fail
    // testInvoicesAndLines.
    std::vector<TemplateColumn> invoice{
        {QStringLiteral("发票流水号"), 0, 20, {}},
        {QStringLiteral("发票类型"),
         1,
         10,
         {QStringLiteral("增值税专用发票"), QStringLiteral("普通发票")}},
        {QStringLiteral("是否含税"), 2, std::nullopt, {QStringLiteral("是"), QStringLiteral("否")}},
        {QStringLiteral("购买方名称"), 3, 100, {}},
        {QStringLiteral("购买方纳税人识别号"), 4, 20, {}},
        {QStringLiteral("备注"), 5, 230, {}},
        {QStringLiteral("购买方地址"), 8, 100, {}},
        {QStringLiteral("购买方电话"), 7, 50, {}},
        {QStringLiteral("购买方开户银行"), 9, 100, {}},
        {QStringLiteral("购买方银行账号"), 6, 100, {}},
        {QStringLiteral("收款人"), 10, 16, {}},
        {QStringLiteral("复核人"), 11, 16, {}},
    };
    // testLineRefusals depends on these figures: the 40 characters of 规格型号 and the four values of
    // 优惠政策类型, in this order, appear in its expected messages. Change both together.
    std::vector<TemplateColumn> line{
        {QStringLiteral("发票流水号"), 0, 20, {}},
        {QStringLiteral("项目名称"), 1, 100, {}},
        {QStringLiteral("商品和服务税收编码"), 2, 20, {}},
        {QStringLiteral("规格型号"), 3, 40, {}},
        {QStringLiteral("单位"), 4, 22, {}},
        {QStringLiteral("数量"), 5, 16, {}},
        {QStringLiteral("单价"), 6, 16, {}},
        {QStringLiteral("金额"), 7, 16, {}},
        {QStringLiteral("税率"), 8, 8, {}},
        {QStringLiteral("折扣金额"), 9, 16, {}},
        {QStringLiteral("是否使用优惠政策"),
         10,
         std::nullopt,
         {QStringLiteral("是"), QStringLiteral("否")}},
        {QStringLiteral("优惠政策类型"),
         11,
         15,
         {QStringLiteral("免税"), QStringLiteral("不征税"), QStringLiteral("简易征收"),
          QStringLiteral("按3%简易征收")}},
    };

    // The layout holds pointers into this object's two vectors, so the Columns must outlive it and
    // its vectors must not change meanwhile. A layout kept from a temporary Columns would dangle
    // after that statement.
    Layout layout() const
    {
        Layout l;
        // A field finds its column by header text, and the column brings its own index with it, so
        // the lists above need not follow the order of the enums.
        for (std::size_t f = 0; f < l.invoice.size(); ++f)
            for (const TemplateColumn &c : invoice)
                if (c.header == headerOf(static_cast<InvoiceField>(f)))
                    l.invoice[f] = &c;
        for (std::size_t f = 0; f < l.line.size(); ++f)
            for (const TemplateColumn &c : line)
                if (c.header == headerOf(static_cast<LineField>(f)))
                    l.line[f] = &c;
        // This name is quoted in the message about a missing column, which testHeaderRefusals
        // compares word for word.
        l.templateName = QStringLiteral("模板.xlsx");
        return l;
    }
};

// Builds the thirteen cells of an item row in the order of the sales list's columns. The last five
// stay empty, and tests fill the discount and policy cells by Column index. The seven-digit code
// is expected to come out of buildRows filled with zeros to 19 digits.
QStringList goodsRow(const QString &name, const QString &quantity, const QString &price,
                     const QString &amount, const QString &rate)
{
    return {name,
            QStringLiteral("X-1"),
            QStringLiteral("个"),
            quantity,
            price,
            amount,
            rate,
            QStringLiteral("1090511"),
            QString(),
            QString(),
            QString(),
            QString(),
            QString()};
}

// Address with phone, and bank with account number, are each one string here, parted by a blank;
// buildRows has to spread them over four cells. The blanks around the buyer's name are gone after
// trimmed(), so the expected row holds the bare name.
InvoiceHeader fullHeader()
{
    InvoiceHeader h;
    h.buyerName = QStringLiteral(" 甲公司 ");
    h.buyer.taxNumber = QStringLiteral("91110108MA01ABCD2X");
    h.buyer.addressPhone = QStringLiteral("北京市海淀区中关村大街1号 010-62345678");
    h.buyer.bankAccount = QStringLiteral("中国工商银行北京海淀支行 0200001234567890123");
    h.remarks = QStringLiteral("合同号 HT-2026-01");
    h.buyer.payee = QStringLiteral("王五");
    h.buyer.reviewer = QStringLiteral("李四");
    return h.trimmed(); // as the window and the command line hand it over
}

// A built row can be shorter than the template: the first line row in testInvoicesAndLines has 9
// cells for 12 columns, since nothing is filled after the tax rate. A cell past the end reads as
// empty instead of being an access out of range.
QString cellOf(const SheetRow &row, int col)
{
    return static_cast<std::size_t>(col) < row.size() ? row[static_cast<std::size_t>(col)]
                                                      : QString();
}

// A fixed moment makes the serials predictable: its date and time to the millisecond give
// 261216210530123, and the five-digit number of the invoice follows.
const QDateTime At(QDate(2026, 12, 16), QTime(21, 5, 30, 123));

} // namespace

class EinvoiceRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void testInvoicesAndLines();
    void testLineRefusals_data();
    void testLineRefusals();
    void testUnitPriceTimesQuantity_data();
    void testUnitPriceTimesQuantity();
    void testHeaderRefusals_data();
    void testHeaderRefusals();
    void testSerialsDifferByMillisecond();
};

// Follows one list through buildRows to both sheets and the cent totals. The serial in column 0 is
// what ties a line row to its invoice row, so it is checked on both sides.
void EinvoiceRowsTest::testInvoicesAndLines()
{
    QStringList third = goodsRow(QStringLiteral("服务费"), QString(), QString(),
                                 QStringLiteral("6000"), QStringLiteral("6%"));
    // The flag 1 must turn into 是, and the discount 100.5 must gain its second decimal, 100.50.
    third[Column::PolicyFlag] = QStringLiteral("1");
    third[Column::PolicyText] = QStringLiteral("免税");
    third[Column::Discount] = QStringLiteral("100.5");
    // The first item is deliberately inexact: 246.9820 × 10.1234567890123 is about 2500.3116,
    // which is 0.0016 away from the amount and so within the cent allowed.
    const SalesList list = test::makeList({
        test::captionRow(),
        goodsRow(QStringLiteral("钢管"), QStringLiteral("246.9820"),
                 QStringLiteral("10.1234567890123"), QStringLiteral("2500.31"),
                 QStringLiteral("13%")),
        goodsRow(QStringLiteral("螺丝"), QStringLiteral("100"), QStringLiteral("0.5"),
                 QStringLiteral("50"), QStringLiteral("0.09")),
        third,
    });
    // Two invoices, the first with two lines and the second with one. The counts add up to the
    // three item rows; the caption row is not among them.
    InvoiceSplit split{2, {2, 1}, {}};
    const Columns columns;
    const EinvoiceRows rows =
        buildRows(list, fullHeader(), split, InvoiceKind::Special, At, columns.layout());

    QCOMPARE(rows.invoices.size(), std::size_t(2));
    const SheetRow &first = rows.invoices[0];
    // The whole row is compared, so a cell in the wrong column fails too: the account number is
    // expected at 6 and the phone at 7, ahead of the address at 8.
    QCOMPARE(first,
             (SheetRow{QStringLiteral("26121621053012300001"), QStringLiteral("增值税专用发票"),
                       QStringLiteral("是"), QStringLiteral("甲公司"),
                       QStringLiteral("91110108MA01ABCD2X"), QStringLiteral("合同号 HT-2026-01"),
                       QStringLiteral("0200001234567890123"), QStringLiteral("010-62345678"),
                       QStringLiteral("北京市海淀区中关村大街1号"),
                       QStringLiteral("中国工商银行北京海淀支行"), QStringLiteral("王五"),
                       QStringLiteral("李四")}));
    // Within one export only the last five digits of the serial move on.
    QCOMPARE(cellOf(rows.invoices[1], 0), QStringLiteral("26121621053012300002"));

    QCOMPARE(rows.lines.size(), std::size_t(3));
    // Quantity and price keep their digits as typed, the trailing zero of 246.9820 included, while
    // 13% is rewritten as 0.13.
    QCOMPARE(rows.lines[0],
             (SheetRow{QStringLiteral("26121621053012300001"), QStringLiteral("钢管"),
                       QStringLiteral("1090511000000000000"), QStringLiteral("X-1"),
                       QStringLiteral("个"), QStringLiteral("246.9820"),
                       QStringLiteral("10.1234567890123"), QStringLiteral("2500.31"),
                       QStringLiteral("0.13")}));
    QCOMPARE(cellOf(rows.lines[1], 0), QStringLiteral("26121621053012300001"));
    // A whole amount gets two decimals, whereas the rate below, already a decimal fraction, stays
    // as it is.
    QCOMPARE(cellOf(rows.lines[1], 7), QStringLiteral("50.00"));
    QCOMPARE(cellOf(rows.lines[1], 8), QStringLiteral("0.09"));
    // No quantity or price: the platform works them out from the amount.
    QCOMPARE(rows.lines[2],
             (SheetRow{QStringLiteral("26121621053012300002"), QStringLiteral("服务费"),
                       QStringLiteral("1090511000000000000"), QStringLiteral("X-1"),
                       QStringLiteral("个"), QString(), QString(), QStringLiteral("6000.00"),
                       QStringLiteral("0.06"), QStringLiteral("100.50"), QStringLiteral("是"),
                       QStringLiteral("免税")}));

    // With tax as the sheet holds it; without tax each line at its rate, to the cent.
    QCOMPARE(rows.totalCents, (std::vector<std::int64_t>{255031, 600000}));
    // Rounding comes before adding: 2500.31 / 1.13 gives 2212.66 and 50.00 / 1.09 gives 45.87,
    // together 2258.53. Rounding only the sum would give 2258.54. The second invoice is 6000.00 /
    // 1.06 = 5660.38, its discount of 100.50 not taken off.
    QCOMPARE(rows.netCents, (std::vector<std::int64_t>{221266 + 4587, 566038}));
}

void EinvoiceRowsTest::testLineRefusals_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("value");
    // The column expected to be marked, or -2 when the changed row must be accepted; the message
    // is then empty.
    QTest::addColumn<int>("markedCol");
    QTest::addColumn<QString>("message");

    QTest::newRow("a rate the platform no longer has")
        << int(Column::TaxRate) << QStringLiteral("17%") << int(Column::TaxRate)
        << QStringLiteral("第2行的税率“17%”不是数电发票可用的税率，可用的税率：13%、9%、6%、5%、3%"
                          "、1.5%、1%、0");
    // 10.005 is within a cent of 1 × 10, so the number of decimals alone is what refuses it.
    QTest::newRow("an amount of three places")
        << int(Column::Amount) << QStringLiteral("10.005") << int(Column::Amount)
        << QStringLiteral(
               "第2行的金额“10."
               "005”有两位以上的小数，数电发票只接受两位小数，请在销货清单中修正后再导出");
    // Times the quantity 1, this price would also miss the amount 10.00 by far. The expected
    // message shows that the count of decimals is tested before the product.
    QTest::newRow("a price of fourteen places")
        << int(Column::Price) << QStringLiteral("0.12345678901234") << int(Column::Price)
        << QStringLiteral(
               "第2行的单价“0."
               "12345678901234”超过13位小数，数电发票最多允许13位小数，请在销货清单中修正后再导出");
    QTest::newRow("a quantity that is no number")
        << int(Column::Quantity) << QStringLiteral("十") << int(Column::Quantity)
        << QStringLiteral("第2行第4列（数量）：“十”不是有效的数字");
    // One cent above the row's amount of 10. The bounds run from 0 to the amount, and the next
    // case goes below the lower one.
    QTest::newRow("a discount above the amount")
        << int(Column::Discount) << QStringLiteral("10.01") << int(Column::Discount)
        << QStringLiteral("第2行的折扣额“10.01”不在0到该行金额之间，请修改后再导出");
    QTest::newRow("a negative discount")
        << int(Column::Discount) << QStringLiteral("-1") << int(Column::Discount)
        << QStringLiteral("第2行的折扣额“-1”不在0到该行金额之间，请修改后再导出");
    QTest::newRow("no name") << int(Column::Name) << QString() << int(Column::Name)
                             << QStringLiteral("第2行没有填写名称，数电发票的“项目名称”不能为空");
    QTest::newRow("no commodity code")
        << int(Column::Code) << QString() << int(Column::Code)
        << QStringLiteral("第2行没有填写商品编码，数电发票的“商品和服务税收编码”不能为空");
    QTest::newRow("a model too long, never cut")
        << int(Column::Model) << QString(41, u'型') << int(Column::Model)
        << QStringLiteral("第2行的“规格型号”有41个字符，超过数电发票模板允许的40个字符（不会截断）"
                          "，请修改后再导出");
    // 39 characters and one surrogate pair are 41 UTF-16 units but 40 characters, just the limit.
    // Comparing QString::size() with the limit would wrongly refuse it.
    QTest::newRow("a character beyond the BMP counts once")
        << int(Column::Model) << QString(39, u'型') + QStringLiteral("𠀀") << -2 << QString();
    QTest::newRow("a line break inside a name")
        << int(Column::Name) << QStringLiteral("钢\n管") << int(Column::Name)
        << QStringLiteral(
               "第2行的“项目名称”含有换行符或其他控制字符，数电发票模板不接受，请修改后再导出");
    QTest::newRow("a policy the drop-down does not offer")
        << int(Column::PolicyText) << QStringLiteral("即征即退") << int(Column::PolicyText)
        << QStringLiteral("第2行的“优惠政策类型”为“即征即退”，不是数电发票模板中该列可选的值（免税"
                          "、不征税、简易征收、按3%简易征收），请修改后再导出");
    // 1 × 10.02 is 0.02 away from 10.00, twice the allowed cent.
    QTest::newRow("a unit price the platform would not multiply to the amount")
        << int(Column::Price) << QStringLiteral("10.02") << int(Column::Price)
        << QStringLiteral(
               "第2行的单价10.02乘以数量1等于10.02，与金额10.00相差超过0.01，电子发票服务"
               "平台会拒收这一行。请在销货清单中改正单价，或者把单价留空（平台按金额和"
               "数量计算单价）后再导出");
    // Empty policy text is refused because the flag is 1; row 1 of the list has both cells empty
    // and passes.
    QTest::newRow("a policy without its type")
        << int(Column::PolicyText) << QString() << int(Column::PolicyText)
        << QStringLiteral(
               "第2行的是否优惠政策标志为1，但没有填写优惠政策说明，数电发票需要“优惠政策类型”");
}

// Row 2 of the list is changed in one cell; row 1 is fine, so the message names row 2. Every row
// but the policy cases has no policy flag.
void EinvoiceRowsTest::testLineRefusals()
{
    QFETCH(int, col);
    QFETCH(QString, value);
    QFETCH(int, markedCol);
    QFETCH(QString, message);
    QStringList changed =
        goodsRow(QStringLiteral("钢管"), QStringLiteral("1"), QStringLiteral("10"),
                 QStringLiteral("10"), QStringLiteral("13%"));
    // The flag goes with the policy text, since the message for a missing type is about a row
    // whose flag is 1. It has to be set for both policy cases, the empty value included.
    if (col == Column::PolicyText)
        changed[Column::PolicyFlag] = QStringLiteral("1");
    changed[col] = value;
    const SalesList list =
        test::makeList({test::captionRow(),
                        goodsRow(QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("10"),
                                 QStringLiteral("10"), QStringLiteral("13%")),
                        changed});
    const Columns columns;
    // Both rows go on one invoice, so the good row 1 is handled together with the changed row 2.
    const InvoiceSplit split{1, {2}, {}};
    // The preview asks the same place as the export: the same message on the same cell, and
    // nothing else marked.
    InvoiceHeader header = fullHeader();
    // buildRows is given a finished split, but the preview gets none, so the invoice limit has to
    // reach it through the header. Both rows come to 20.00, far below this limit, hence one
    // invoice in the accepted case.
    header.limitText = QStringLiteral("100000");
    const ExportPreview preview =
        previewEinvoiceExport(list, header, InvoiceKind::Ordinary, columns.layout());
    if (markedCol == -2) { // taken as it is
        const EinvoiceRows rows =
            buildRows(list, fullHeader(), split, InvoiceKind::Ordinary, At, columns.layout());
        // Column 3 of the template is 规格型号. The value must arrive unshortened, with its surrogate
        // pair whole.
        QCOMPARE(cellOf(rows.lines[1], 3), value);
        QVERIFY(!preview.hasFaults());
        QCOMPARE(preview.summaryLine(), QStringLiteral("预计生成1张发票"));
        return;
    }
    try {
        buildRows(list, fullHeader(), split, InvoiceKind::Ordinary, At, columns.layout());
        // QFAIL returns from the test, so the preview checks further down run only after a
        // refusal.
        QFAIL("the row was not refused");
    } catch (const Refusal &refusal) {
        QCOMPARE(refusal.message(), message);
        QCOMPARE(refusal.row(), 2);
        // The refusal names the column of the sales list, not that of the template: the model is
        // cell 1 in the list but column 3 in the template.
        QCOMPARE(refusal.col(), markedCol);
    }
    // findingAt takes the column first and the row second. The QVERIFY that follows leaves the
    // test on a null result, before the pointer is used.
    const ExportFinding *mark = preview.findingAt(markedCol, 2);
    QVERIFY(mark);
    QCOMPARE(mark->text, message);
    QCOMPARE(mark->title, QStringLiteral("数电发票导出失败"));
    QCOMPARE(preview.faultyRowCount(), 1);
    QCOMPARE(preview.summaryLine(), QStringLiteral("有1行需要修改，第一处：第2行"));
    // One faulty row is enough for the preview to list no invoices at all, though row 1 is in
    // order.
    QVERIFY(preview.invoices().empty());
}

void EinvoiceRowsTest::testUnitPriceTimesQuantity_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("product"); // empty: the line is taken

    // 3 × 33.33 is 99.99. This amount is exactly one cent below it and the next case's exactly one
    // cent above, so the limit itself still passes in both directions.
    QTest::newRow("a cent off passes") << "3"
                                       << "33.33"
                                       << "99.98" << QString();
    QTest::newRow("a cent off the other way passes") << "3"
                                                     << "33.33"
                                                     << "100.00" << QString();
    // 3 × 33.3367 is 100.0101, off by 0.0101. Rounding the product to cents first would give
    // 100.01 and let the line through.
    QTest::newRow("a little more than a cent is refused") << "3"
                                                          << "33.3367"
                                                          << "100.00" << QStringLiteral("100.0101");
    QTest::newRow("0.011 off is refused") << "1"
                                          << "10.011"
                                          << "10.00" << QStringLiteral("10.011");
    // The product is 0.12345671234567, all fourteen decimals kept. It is about 0.0035 from 0.12
    // and passes; against 0.11 in the next case it is about 0.0135 away and fails.
    QTest::newRow("long figures, exactly") << "1234567.1234567"
                                           << "0.0000001"
                                           << "0.12" << QString();
    QTest::newRow("long figures, a hair too far") << "1234567.1234567"
                                                  << "0.0000001"
                                                  << "0.11" << QStringLiteral("0.12345671234567");
    QTest::newRow("a return: both negative") << "-3"
                                             << "33.33"
                                             << "-99.99" << QString();
    // The difference is taken with signs: -99.99 against 99.99 is 199.98 apart, although the
    // figures match without them.
    QTest::newRow("a return with the wrong sign") << "-3"
                                                  << "33.33"
                                                  << "99.99" << QStringLiteral("-99.99");
    // With quantity or price empty there is no product to compare, so the line passes whatever the
    // other one says.
    QTest::newRow("no quantity: the platform computes it") << ""
                                                           << "33.33"
                                                           << "100.00" << QString();
    QTest::newRow("no unit price: the platform computes it") << "3"
                                                             << ""
                                                             << "100.00" << QString();
}

// 金额 is what the invoice shows; the platform computes 单价 × 数量 and refuses a line more than
// a cent away from it.
void EinvoiceRowsTest::testUnitPriceTimesQuantity()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    QFETCH(QString, product);
    const SalesList list = test::makeList(
        {test::captionRow(),
         goodsRow(QStringLiteral("复印纸"), quantity, price, amount, QStringLiteral("13%"))});
    const Columns columns;
    // lineRefusal judges a single row and returns its refusal instead of throwing, so neither a
    // header nor a split is needed here.
    const std::optional<Refusal> refusal =
        lineRefusal(list, list.itemRows().front(), columns.layout());
    if (product.isEmpty()) {
        // The conditional keeps an empty optional from being dereferenced for the failure text.
        QVERIFY2(!refusal, refusal ? qPrintable(refusal->message()) : "");
        return;
    }
    QVERIFY(refusal);
    // Only the start of the message is compared, up to the product, which must appear exactly and
    // unrounded. Price comes before quantity in the sentence, the reverse of the cell order. The
    // full wording is covered by testLineRefusals.
    QVERIFY2(
        refusal->message().startsWith(
            QStringLiteral("第1行的单价%1乘以数量%2等于%3，与金额").arg(price, quantity, product)),
        qPrintable(refusal->message()));
    // The price cell is marked even where the amount has the wrong sign.
    QCOMPARE(refusal->col(), int(Column::Price));
}

void EinvoiceRowsTest::testHeaderRefusals_data()
{
    QTest::addColumn<QString>("remarks");
    QTest::addColumn<QString>("payee");
    QTest::addColumn<bool>("withPayeeColumn");
    QTest::addColumn<QString>("message");

    // One character over the 230 of 备注. The fault lies in the header and not in a list row, so the
    // message names the invoice by number.
    QTest::newRow("remarks too long")
        << QString(231, u'备') << QString() << true
        << QStringLiteral("第1份发票的“备注”有231个字符，超过数电发票模板允许的230个字符（不会截断"
                          "），请修改后再导出");
    QTest::newRow("a payee with no column")
        << QString() << QStringLiteral("王五") << false
        << QStringLiteral(
               "数电发票模板“模板.xlsx”的工作表“1-"
               "发票基本信息”中没有“收款人”列，请从电子发票服务平台重新下载批量开具模板后再导出");
    // A column absent from the template matters only if there is something to write in it; an
    // empty payee passes without one.
    QTest::newRow("no payee needs no column") << QString() << QString() << false << QString();
}

void EinvoiceRowsTest::testHeaderRefusals()
{
    QFETCH(QString, remarks);
    QFETCH(QString, payee);
    QFETCH(bool, withPayeeColumn);
    QFETCH(QString, message);
    const SalesList list =
        test::makeList({test::captionRow(),
                        goodsRow(QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("10"),
                                 QStringLiteral("10"), QStringLiteral("13%"))});
    InvoiceHeader header = fullHeader();
    header.remarks = remarks;
    header.buyer.payee = payee;
    const Columns columns;
    Layout layout = columns.layout();
    // A null pointer stands for a template without that column. Only this local layout changes;
    // the Columns it points into stay complete.
    if (!withPayeeColumn)
        layout.invoice[static_cast<std::size_t>(InvoiceField::Payee)] = nullptr;
    const InvoiceSplit split{1, {1}, {}};
    // Stays empty if nothing is thrown, which is just what the accepted case expects as its
    // message, so one comparison at the end serves all three cases.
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
    // Fifteen digits of time and five of invoice number make twenty, the full length the template
    // allows for 发票流水号. The largest number, 99999, still fits without a sixth digit.
    QCOMPARE(invoiceSerial(At, 1), QStringLiteral("26121621053012300001"));
    QCOMPARE(invoiceSerial(At, MaxInvoicesPerExport), QStringLiteral("26121621053012399999"));
    // The same invoice number a millisecond later gives another serial, so exports made at
    // different milliseconds do not share serials.
    QVERIFY(invoiceSerial(At.addMSecs(1), 1) != invoiceSerial(At, 1));
}

// Runs the slots without creating an application object. The moc include after it is needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_APPLESS_MAIN(EinvoiceRowsTest)
#include "einvoice_rows_test.moc"
