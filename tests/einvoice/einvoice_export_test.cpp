// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/einvoice_export.h"

#include "einvoice/einvoice_preview.h"
#include "einvoice/einvoice_rows.h"
#include "einvoice/einvoice_template.h"
#include "import/cell_text.h"
#include "import/sheet.h"
#include "import/xlsx_reader.h"
#include "model/invoice_header.h"
#include "support/files_under.h"
#include "support/fixed_clock.h"
#include "support/recording_messenger.h"
#include "support/sales_lists.h"
#include "template_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kpxml;
using namespace kpxml::einvoice;

namespace {

// The moment the fixed clock reports. It shows up in file names as 20261216210530123 and in
// serials with a two-digit year, 261216210530123, followed by a five-digit invoice number.
const QDateTime At(QDate(2026, 12, 16), QTime(21, 5, 30, 123));

// The grid's marks, as the window would show them.
class RecordingView final : public ExportView
{
public:
    void showProblem(const QString &text) override { errorLine = text; }
    void markBuyerNameMissing(bool) override { }
    void pointAtCell(int col, int row) override { cell = {col, row}; }
    QString errorLine;
    // Column, then row; stays at -1, -1 until the export points at a cell, which is how a test
    // sees that none was marked.
    std::pair<int, int> cell{-1, -1};
};

// Two of each at half the amount, so that 单价 × 数量 = 金额 as the platform wants it.
QStringList goodsRow(const QString &name, const QString &amount, const QString &rate)
{
    // The price is half the amount, written with 15 significant digits so that binary noise does
    // not show: 11.30 gives 5.65 and 1130.5 gives 565.25.
    return {name,
            QStringLiteral("X-1"),
            QStringLiteral("个"),
            QStringLiteral("2"),
            QString::number(amount.toDouble() / 2, 'g', 15),
            amount,
            rate,
            QStringLiteral("1090511")};
}

// `count` rows of 11.30 at 13 % (10.00 without tax): under the limit 10000 an invoice holds 999.
SalesList listOf(int count)
{
    // The caption row takes row 0, so item i stands in row i of the list, and its number in the
    // name lets a test tell which line ended up in which file.
    QList<QStringList> rows{test::captionRow()};
    for (int i = 1; i <= count; ++i)
        rows.append(goodsRow(QStringLiteral("商品") + QString::number(i), QStringLiteral("11.30"),
                             QStringLiteral("13%")));
    return test::makeList(rows);
}

InvoiceHeader header()
{
    // A buyer with nothing missing, so that a test can spoil one field and know the refusal comes
    // from it. The address and bank fields each hold two values that the export has to take apart.
    InvoiceHeader h;
    h.buyerName = QStringLiteral("甲公司");
    h.buyer.taxNumber = QStringLiteral("91110108MA01ABCD2X");
    h.buyer.addressPhone = QStringLiteral("北京市海淀区中关村大街1号 010-62345678");
    h.buyer.bankAccount = QStringLiteral("中国工商银行北京海淀支行 0200001234567890123");
    h.limitText = QStringLiteral("10000");
    return h;
}

// The rows from row 4 on of one sheet of a written workbook, each as its cells' texts joined by
// "|" up to the last one written, read by the import's own reader (which reads the active sheet:
// a copy of the file opens on the sheet wanted).
QStringList dataRows(const QString &path, int sheetIndex)
{
    const QByteArray bytes = test::fileBytes(path);
    QByteArray workbook = test::partOf(bytes, "xl/workbook.xml");
    // Relies on the written workbook opening on its first sheet. The sheet index counts from 0,
    // and the change is made to the bytes in memory, so the exported file stays as it was for
    // later checks.
    workbook.replace("activeTab=\"0\"",
                     QByteArray("activeTab=\"" + QByteArray::number(sheetIndex) + '"'));
    const std::unique_ptr<Sheet> sheet =
        readXlsx(test::withParts(bytes, {{"xl/workbook.xml", workbook}}));
    QStringList rows;
    // Index 3 is row 4. Reading ends at the first row without any text, so rows after a gap would
    // go unseen.
    for (int r = 3;; ++r) {
        QStringList cells;
        // 40 columns reach AN, one past AM, the last column of the basic sheet's layout.
        for (int c = 0; c < 40; ++c)
            cells.append(cellText(sheet->cell(r, c), r, c, sheet->name));
        // Empty cells at the end are dropped but those in between are kept, so a value in the
        // wrong column shows as a wrong number of bars.
        while (!cells.isEmpty() && cells.constLast().isEmpty())
            cells.removeLast();
        if (cells.isEmpty())
            return rows;
        rows.append(cells.join(u'|'));
    }
}

// The e-invoice export asks one question, the confirmation: Yes unless a test answers otherwise.
struct Run
{
    // Set here so that a test can add a further answer or replace the list before calling run().
    Run() { messenger.answers = test::confirmedExport(); }

    ExportResult result;
    test::RecordingMessenger messenger;
    RecordingView view;
};

} // namespace

// Runs the whole e-invoice export against a real template in a temporary folder and judges it by
// what it leaves behind: the files, the messages, the marked cell and the rows read back from the
// workbooks. A test builds a list and a header, spoils one thing if it is about a refusal, and
// passes them to run(), which fills in a Run. Refusals are checked for two things together, the
// exact message and an output folder without files. The clock is fixed, so names and serials can
// be compared literally.
class EinvoiceExportTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init() before each test function and again for each data row. Replacing
        // the QTemporaryDir deletes the previous folder with its files, so filesUnder() sees what
        // the current case wrote and nothing older.
        m_root.emplace();
        QVERIFY(m_root->isValid());
    }
    void testRowsReadBack();
    void testFilesBreakAtTwoThousandLines();
    void testRefusalsWriteNothing_data();
    void testRefusalsWriteNothing();
    void testPreviewSaysWhatTheExportRefuses_data();
    void testPreviewSaysWhatTheExportRefuses();
    void testDamagedTemplatesWriteNothing();
    void testCompanyWithoutTaxNumber_data();
    void testCompanyWithoutTaxNumber();
    void testSerialsDifferBetweenExports();
    void testNoAtTheConfirmation();
    void testNeverOverwritesAnEarlierExport();

private:
    // Settings come by value because the output folder is replaced here, whatever the caller set,
    // which keeps the files inside the temporary folder. If the export throws, r.result keeps its
    // initial state, while messages shown before the throw remain in r.messenger.
    void run(Run &r, const SalesList &list, const InvoiceHeader &h, EinvoiceSettings settings,
             const QDateTime &at = At)
    {
        settings.outputRoot = ProgramFolder(m_root->path());
        test::FixedClock clock(at);
        r.result = runEinvoiceExport(list, h, settings, clock, r.messenger, r.view);
    }
    EinvoiceSettings platform(InvoiceKind kind = InvoiceKind::Ordinary) const
    {
        EinvoiceSettings s;
        s.templatePath = test::templateFile("platform.xlsx");
        s.kind = kind;
        return s;
    }
    // The folder the export makes under its output root; the tests spell the name out so that a
    // change to it is noticed.
    QString folder() const { return m_root->filePath(QStringLiteral("数电批量开票文件")); }

    std::optional<QTemporaryDir> m_root; // a new one for each test
};

// One special invoice of three lines with three rates, followed from the list to the message and
// to the cells of the workbook. It covers the conversions on the way: rates to fractions, amounts
// to two places, the goods code to its full length and the combined buyer fields to separate
// cells.
void EinvoiceExportTest::testRowsReadBack()
{
    QStringList policy =
        goodsRow(QStringLiteral("咨询服务"), QStringLiteral("530"), QStringLiteral("6%"));
    // Five more columns after the usual eight. They return in the last three cells of the line:
    // "1" as 是, 免税 unchanged and "30" as 30.00.
    policy +=
        {QString(), QStringLiteral("1"), QString(), QStringLiteral("免税"), QStringLiteral("30")};
    const SalesList list = test::makeList(
        {test::captionRow(),
         goodsRow(QStringLiteral("钢管"), QStringLiteral("1130.5"), QStringLiteral("13%")),
         goodsRow(QStringLiteral("大米"), QStringLiteral("109"), QStringLiteral("9%")), policy});
    Run r;
    run(r, list, header(), platform(InvoiceKind::Special));
    QVERIFY(r.result.completed);
    const QString name = QStringLiteral("甲公司-数电批量开票-20261216210530123-第1个共1个.xlsx");
    // The complete listing of the folder, so a leftover temporary file would fail the test as
    // well.
    QCOMPARE(test::filesUnder(m_root->path()),
             QStringList{QStringLiteral("数电批量开票文件/") + name});
    // The paths as the clerk sees them, with the system's own separators.
    const QString path = QDir::toNativeSeparators(QDir(folder()).filePath(name));
    QCOMPARE(r.result.files, QStringList{path});
    // The totals can be checked by hand. With tax: 1130.50 + 109.00 + 530.00 = 1769.50. Without:
    // 1130.50 / 1.13 = 1000.44, 109 / 1.09 = 100.00 and 530 / 1.06 = 500.00, together 1600.44. The
    // 30 of the third line is not taken off.
    QCOMPARE(
        r.messenger.described().constLast(),
        QStringLiteral("box 导出提示 none ok: 导出状态：导出成功！\r文件存放路径：")
            + QDir::toNativeSeparators(folder())
            + QStringLiteral(
                "\r文件数量：共计1个\r发票数量：共计1份（增值税专用发票）\r每份发票总金额如下：\r"
                "第1份发票共3条数据，总金额(含税)为：1769.50元，总金额(不含税)为：1600.44元\r"
                "已写入的文件：\r")
            + path + QStringLiteral("\r请登录电子发票服务平台，在“批量开具”中上传以上文件。"));

    // Columns of the platform's layout: the basic row from A to AM, the lines from A to L.
    const QString serial = QStringLiteral("26121621053012300001");
    // One row for the one invoice. Address and phone, typed as one field, stand in cells far
    // apart, and bank and account in two neighbouring ones.
    QCOMPARE(dataRows(path, 0),
             QStringList{
                 serial
                 + QStringLiteral("|增值税专用发票||是||甲公司|91110108MA01ABCD2X||||北京市海淀区"
                                  "中关村大街1号||||||010-62345678|中国工商银行北京海淀支行|"
                                  "0200001234567890123")});
    // Sheet index 5 holds the lines, tied to the basic row by the same serial in column A. The
    // code 1090511 is filled with zeros to 19 digits, 13% becomes 0.13, and the price stays as
    // typed (54.5) while the amount gets two places (109.00).
    QCOMPARE(dataRows(path, 5),
             (QStringList{
                 serial + QStringLiteral("|钢管|1090511000000000000|X-1|个|2|565.25|1130.50|0.13"),
                 serial + QStringLiteral("|大米|1090511000000000000|X-1|个|2|54.5|109.00|0.09"),
                 serial
                     + QStringLiteral(
                         "|咨询服务|1090511000000000000|X-1|个|2|265|530.00|0.06|30.00|是|免税"),
             }));
}

void EinvoiceExportTest::testFilesBreakAtTwoThousandLines()
{
    // Invoices of 999, 999 and 3 lines: the third would make 2,001 lines in the first file.
    Run r;
    // 999 lines of 10.00 make 9,990, under the limit of 10,000. Two such invoices give 1,998
    // lines; the remaining three would bring the file to 2,001, and as an invoice is not divided
    // between files, it moves to the second one.
    run(r, listOf(2001), header(), platform());
    QVERIFY(r.result.completed);
    QCOMPARE(r.result.files.size(), 2);
    QVERIFY(r.result.files[0].endsWith(QStringLiteral("-第1个共2个.xlsx")));
    QCOMPARE(dataRows(r.result.files[0], 0).size(), 2);
    QCOMPARE(dataRows(r.result.files[0], 5).size(), 1998);
    const QStringList second = dataRows(r.result.files[1], 5);
    QCOMPARE(second.size(), 3);
    // Serials run on across the files: the second file starts with invoice 3, whose first line is
    // item 999 + 999 + 1 = 1999.
    QVERIFY(second.constFirst().startsWith(QStringLiteral("26121621053012300003|商品1999|")));
    QCOMPARE(dataRows(r.result.files[1], 0).size(), 1);
    QVERIFY(dataRows(r.result.files[1], 0)
                .constFirst()
                .startsWith(QStringLiteral("26121621053012300003|")));
}

// Refusals that end the export with a message box, whose title and icon are part of the expected
// text. markedRow is the list row the view is pointed at, or -1 where the fault does not lie in a
// cell.
void EinvoiceExportTest::testRefusalsWriteNothing_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("taxNumber");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("markedRow");

    const QList<QStringList> one{
        test::captionRow(),
        goodsRow(QStringLiteral("商品1"), QStringLiteral("11.30"), QStringLiteral("13%"))};
    QTest::newRow("special invoice without the buyer's tax number")
        << one << QString() << int(InvoiceKind::Special) << QStringLiteral("platform.xlsx")
        << QStringLiteral("box 数电发票导出失败 warning ok: "
                          "增值税专用发票必须填写购买方纳税人识别号，请填写购方税号后再导出")
        << -1;
    // An empty template name makes the test clear the path. The tax number "1" in this and the
    // following rows just has to be non-empty, so that a missing number is not the reason for the
    // refusal.
    QTest::newRow("no template chosen")
        << one << QStringLiteral("1") << int(InvoiceKind::Ordinary) << QString()
        << QStringLiteral(
               "box 数电发票导出失败 warning ok: 请先选择从电子发票服务平台下载的批量开具模板")
        << -1;
    // 17% is refused by the e-invoice rules, with a warning that lists the platform's rates. The
    // next case, 12%, is refused under another title, as an error, with a longer list that still
    // includes 17%. The two checks must stay apart, or a clerk gets the wrong list of rates.
    QTest::newRow("a rate the platform no longer has")
        << QList<QStringList>{test::captionRow(),
                              goodsRow(QStringLiteral("钢管"), QStringLiteral("117"),
                                       QStringLiteral("17%"))}
        << QStringLiteral("1") << int(InvoiceKind::Ordinary) << QStringLiteral("platform.xlsx")
        << QStringLiteral("box 数电发票导出失败 warning ok: "
                          "第1行的税率“17%”不是数电发票可用的税率，可用的税率：13%、9%、6%、5%、3%"
                          "、1.5%、1%、0")
        << 1;
    QTest::newRow("a rate the rate mode does not take either")
        << QList<QStringList>{test::captionRow(),
                              goodsRow(QStringLiteral("钢管"), QStringLiteral("117"),
                                       QStringLiteral("12%"))}
        << QStringLiteral("1") << int(InvoiceKind::Ordinary) << QStringLiteral("platform.xlsx")
        << QStringLiteral("box 税率不合法提示 error ok: "
                          "第1行的税率“12%”不是有效的增值税税率，可用的税率：13%、9%、6%、5%、3%"
                          "、1.5%、1%、0 及 17%、16%、11%、10%")
        << 1;
    // Lines of 1.13 are 1.00 without tax, so 2,001 of them come to 2,001.00, well under the limit
    // of 10,000, and stay on a single invoice. The number of lines is then the sole reason for the
    // refusal.
    QTest::newRow("an invoice of more than 2,000 lines")
        <<
        [] {
            QList<QStringList> rows{test::captionRow()};
            for (int i = 0; i < 2001; ++i)
                rows.append(goodsRow(QStringLiteral("螺丝"), QStringLiteral("1.13"),
                                     QStringLiteral("13%")));
            return rows;
        }()
        << QStringLiteral("1") << int(InvoiceKind::Ordinary) << QStringLiteral("platform.xlsx")
        << QStringLiteral("box 数电发票导出失败 warning ok: "
                          "第1份发票有2001条明细，数电发票的批量开具文件每份最多2000条明细，请选择"
                          "较低的发票限额后重新导出")
        << -1;
}

void EinvoiceExportTest::testRefusalsWriteNothing()
{
    QFETCH(QList<QStringList>, rows);
    const SalesList list = test::makeList(rows);
    QFETCH(QString, taxNumber);
    QFETCH(int, kind);
    QFETCH(QString, templateName);
    QFETCH(QString, message);
    QFETCH(int, markedRow);
    InvoiceHeader h = header();
    h.buyer.taxNumber = taxNumber;
    EinvoiceSettings settings = platform(static_cast<InvoiceKind>(kind));
    // The other template names in the data are not read further: platform() has already set
    // platform.xlsx.
    if (templateName.isEmpty())
        settings.templatePath.clear();
    Run r;
    run(r, list, h, settings);
    QVERIFY(!r.result.completed);
    QCOMPARE(r.messenger.described().constLast(), message);
    // The second of the pair is the row; it is still -1 if the export did not point at a cell.
    QCOMPARE(r.view.cell.second, markedRow);
    QCOMPARE(test::filesUnder(m_root->path()), QStringList());
}

void EinvoiceExportTest::testPreviewSaysWhatTheExportRefuses_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field"); // of the header, changed to `value`
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    const int special = int(InvoiceKind::Special);
    const int ordinary = int(InvoiceKind::Ordinary);
    // Filled with the field's name, its length and the maximum. The rows that use it are one
    // character over, such as 101 for 100 or 21 for 20, so a limit that is off by one shows up.
    const QString tooLong = QStringLiteral(
        "第1份发票的“%1”有%2个字符，超过数电发票模板允许的%3个字符（不会截断），请修改后再导出");
    QTest::newRow("no buyer name") << 1 << QStringLiteral("10000") << ordinary << "buyerName"
                                   << QString() << QStringLiteral("购方名称不能为空");
    QTest::newRow("special invoice without the buyer's tax number")
        << 1 << QStringLiteral("10000") << special << "taxNumber" << QString()
        << QStringLiteral("增值税专用发票必须填写购买方纳税人识别号，请填写购方税号后再导出");
    QTest::newRow("a buyer name of 101 characters")
        << 1 << QStringLiteral("10000") << ordinary << "buyerName" << QString(101, u'甲')
        << tooLong.arg(QStringLiteral("购买方名称"), QStringLiteral("101"), QStringLiteral("100"));
    QTest::newRow("a tax number of 21 characters")
        << 1 << QStringLiteral("10000") << special << "taxNumber" << QString(21, u'9')
        << tooLong.arg(QStringLiteral("购买方纳税人识别号"), QStringLiteral("21"),
                       QStringLiteral("20"));
    QTest::newRow("remarks of 231 characters")
        << 1 << QStringLiteral("10000") << ordinary << "remarks" << QString(231, u'备')
        << tooLong.arg(QStringLiteral("备注"), QStringLiteral("231"), QStringLiteral("230"));
    QTest::newRow("a payee of 17 characters")
        << 1 << QStringLiteral("10000") << ordinary << "payee" << QString(17, u'王')
        << tooLong.arg(QStringLiteral("收款人"), QStringLiteral("17"), QStringLiteral("16"));
    QTest::newRow("a reviewer with a tab")
        << 1 << QStringLiteral("10000") << ordinary << "reviewer" << QStringLiteral("李\t四")
        << QStringLiteral("第1份发票的“复核人”含有换行符或其他控制字符，数电发票模板不接受，"
                          "请修改后再导出");
    // The length is measured after the split: the field has more than 101 characters with the
    // phone, but the message counts the 101 of the address alone.
    QTest::newRow("an address of 101 characters")
        << 1 << QStringLiteral("10000") << ordinary << "addressPhone"
        << QString(101, u'路') + QStringLiteral(" 010-62345678")
        << tooLong.arg(QStringLiteral("购买方地址"), QStringLiteral("101"), QStringLiteral("100"));
    // The limit is raised to 100,000 so that 2,001 lines of 10.00, in all 20,010.00, stay on one
    // invoice; under 10,000 they would be divided and pass.
    QTest::newRow("an invoice of more than 2,000 lines")
        << 2001 << QStringLiteral("100000") << ordinary << QString() << QString()
        << QStringLiteral("第1份发票有2001条明细，数电发票的批量开具文件每份最多2000条明细，请选择"
                          "较低的发票限额后重新导出");
    // Every line of 11.30 (10.00 without tax) is an invoice of its own below a limit of 15.
    QTest::newRow("more invoices than the serials number")
        << MaxInvoicesPerExport + 1 << QStringLiteral("15") << ordinary << QString() << QString()
        << QStringLiteral("本次导出共100000份发票，一次最多导出99999份，请提高发票限额或把销货"
                          "清单分成几次导出");
}

// What the export refuses for a reason that is not a cell of the list, the preview says before
// it: no invoice promised, the export's own message in its place. Both ask the same checks.
void EinvoiceExportTest::testPreviewSaysWhatTheExportRefuses()
{
    QFETCH(int, rows);
    QFETCH(QString, limit);
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    const SalesList list = listOf(rows);
    InvoiceHeader h = header();
    h.limitText = limit;
    // The cases about numbers of lines or invoices have an empty field name, match no branch and
    // keep the complete header.
    if (field == QLatin1StringView("buyerName"))
        h.buyerName = value;
    else if (field == QLatin1StringView("taxNumber"))
        h.buyer.taxNumber = value;
    else if (field == QLatin1StringView("remarks"))
        h.remarks = value;
    else if (field == QLatin1StringView("payee"))
        h.buyer.payee = value;
    else if (field == QLatin1StringView("reviewer"))
        h.buyer.reviewer = value;
    else if (field == QLatin1StringView("addressPhone"))
        h.buyer.addressPhone = value;

    Run r;
    // The export comes first and its last message is compared with the data; the preview below
    // must then give the same text from the same list, header and kind.
    run(r, list, h, platform(static_cast<InvoiceKind>(kind)));
    QVERIFY(!r.result.completed);
    QCOMPARE(r.messenger.shown.constLast().text, message);
    QCOMPARE(test::filesUnder(m_root->path()), QStringList());

    const Template t = loadCheckedTemplate(test::templateFile("platform.xlsx"));
    const ExportPreview preview =
        previewEinvoiceExport(list, h, static_cast<InvoiceKind>(kind), checkedLayout(t));
    // A refusal is kept apart from faults in the list's cells: hasFaults() stays false, yet no
    // invoices are offered, row 1 belongs to none (-1), and the summary line shows the refusal.
    QVERIFY(!preview.hasFaults());
    QVERIFY(preview.invoices().empty());
    QCOMPARE(preview.invoiceOfRow(1), -1);
    QCOMPARE(preview.refusal(), message);
    QCOMPARE(preview.summaryLine(), message);

    // Mended, the same list goes out as the preview then says.
    if (rows <= 2001 && !field.isEmpty()) {
        // The cases that name a field have a list of one line, so the unspoiled header must lead
        // to one invoice. This shows that the spoiled field alone caused the refusal.
        const ExportPreview mended =
            previewEinvoiceExport(list, header(), InvoiceKind::Ordinary, checkedLayout(t));
        QCOMPARE(mended.summaryLine(), QStringLiteral("预计生成1张发票"));
    }
}

// Every damaged or foreign template the fixture script makes: the export refuses it with the
// picker's own message, before anything is written.
void EinvoiceExportTest::testDamagedTemplatesWriteNothing()
{
    const QStringList fixtures =
        QDir(test::templateFile(""))
            .entryList({QStringLiteral("bad_*.xlsx")}, QDir::Files, QDir::Name);
    // Without this check the loop would run over an empty list and the test would pass if the
    // fixtures were not found.
    QVERIFY(fixtures.size() >= 10);
    for (const QString &name : fixtures) {
        EinvoiceSettings settings = platform();
        settings.templatePath = test::templateFile(name.toUtf8().constData());
        QString picked;
        try {
            // The template is first loaded directly to catch the message, then given to the
            // export, which has to show the same text. A fixture that loads without an error
            // leaves `picked` empty and fails by name.
            loadCheckedTemplate(settings.templatePath);
        } catch (const Error &e) {
            picked = e.message();
        }
        QVERIFY2(!picked.isEmpty(), qPrintable(name));
        Run r;
        run(r, listOf(1), header(), settings);
        QVERIFY2(!r.result.completed, qPrintable(name));
        QCOMPARE(r.messenger.described().constLast(),
                 QStringLiteral("box 数电发票导出失败 warning ok: ") + picked);
        QCOMPARE(test::filesUnder(m_root->path()), QStringList());
    }
}

// The names that must raise the question and those that must not. Where the answer is No, nothing
// may be written; where it is -1, the export has to finish without asking.
void EinvoiceExportTest::testCompanyWithoutTaxNumber_data()
{
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("taxNumber");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer"); // -1: no question asked
    QTest::addColumn<bool>("written");

    const int none = -1;
    const int ordinary = int(InvoiceKind::Ordinary);
    QTest::newRow("a company, Yes") << "甲公司"
                                    << "" << ordinary << int(Answer::Yes) << true;
    QTest::newRow("a company, No") << "甲公司"
                                   << "" << ordinary << int(Answer::No) << false;
    // The ending 厂 counts although a bracketed place follows it, so the brackets have to be looked
    // past before the name is judged.
    QTest::newRow("a factory with its place in brackets")
        << "北京第一机床厂（东厂区）"
        << "" << ordinary << int(Answer::No) << false;
    QTest::newRow("a hospital") << "海淀医院"
                                << "" << ordinary << int(Answer::No) << false;
    QTest::newRow("a cooperative") << "红星农民专业合作社"
                                   << "" << ordinary << int(Answer::No) << false;
    QTest::newRow("a company with its tax number")
        << "甲公司"
        << "91110108MA01ABCD2X" << ordinary << none << true;
    QTest::newRow("a person") << "张三"
                              << "" << ordinary << none << true;
    QTest::newRow("a shop") << "老王便利店"
                            << "" << ordinary << none << true;
    // 公司 with nothing in front of it is not taken for a company's name, so an ending alone is not
    // enough.
    QTest::newRow("a name that is only the ending") << "公司"
                                                    << "" << ordinary << none << true;
}

// An ordinary invoice to a company needs the buyer's tax number on the platform: a name that
// reads as one, without a number, is asked about before anything is written.
void EinvoiceExportTest::testCompanyWithoutTaxNumber()
{
    QFETCH(QString, buyer);
    QFETCH(QString, taxNumber);
    QFETCH(int, kind);
    QFETCH(int, answer);
    QFETCH(bool, written);
    InvoiceHeader h = header();
    h.buyerName = buyer;
    h.buyer.taxNumber = taxNumber;
    Run r;
    // Added after the confirmation's Yes, which the export needs as well. The cases without a
    // question leave the list of answers as Run made it.
    if (answer >= 0)
        r.messenger.answers.append({Question::ExportWithoutTaxNumber, Answer(answer)});
    run(r, listOf(1), h, platform(InvoiceKind(kind)));
    QCOMPARE(r.result.completed, written);
    QCOMPARE(test::filesUnder(m_root->path()).size(), written ? 1 : 0);
    // Index 1 is the second message: the confirmation comes first and this question follows it.
    if (answer >= 0)
        QCOMPARE(
            r.messenger.described().at(1),
            QStringLiteral("box 数电批量开票 question yesno: 购方“%1”像是企业或单位，但没有填写"
                           "购方税号。购买方为企业时平台要求填写纳税人识别号，仍然导出吗？")
                .arg(buyer));
}

// The same list is exported twice, one millisecond apart. The time is part of both file name and
// serial, so the second export gets a file of its own, and its serial changes from ...123 to
// ...124 in front of the invoice number, which starts at 00001 again.
void EinvoiceExportTest::testSerialsDifferBetweenExports()
{
    Run first, second;
    run(first, listOf(1), header(), platform());
    run(second, listOf(1), header(), platform(), At.addMSecs(1));
    QCOMPARE(test::filesUnder(m_root->path()).size(), 2);
    // The serial is the first cell of a line, so it is the part before the first bar.
    const QString a = dataRows(first.result.files.constFirst(), 5).constFirst().section(u'|', 0, 0);
    const QString b =
        dataRows(second.result.files.constFirst(), 5).constFirst().section(u'|', 0, 0);
    QCOMPARE(a, QStringLiteral("26121621053012300001"));
    QCOMPARE(b, QStringLiteral("26121621053012400001"));
}

void EinvoiceExportTest::testNoAtTheConfirmation()
{
    Run r;
    // Replaces the Yes that Run put in; a second answer added behind it would leave the Yes in the
    // list.
    r.messenger.answers = {{Question::ConfirmExport, Answer::No}};
    run(r, listOf(1), header(), platform());
    QVERIFY(!r.result.completed);
    // Just the confirmation was shown: after No there is neither a failure box nor a further
    // question.
    QCOMPARE(r.messenger.shown.size(), 1);
    QCOMPARE(test::filesUnder(m_root->path()), QStringList());
}

void EinvoiceExportTest::testNeverOverwritesAnEarlierExport()
{
    Run first, again;
    run(first, listOf(1), header(), platform());
    const QByteArray written = test::fileBytes(first.result.files.constFirst());
    // The same millisecond again (a clock set back): the name is taken, so nothing is written.
    try {
        // Two lines still make one invoice and one file, so the name is the same as before, but
        // the content would differ. If the old file were replaced, the comparison of bytes below
        // would show it.
        run(again, listOf(2), header(), platform());
        QFAIL("an earlier export's file was overwritten");
    } catch (const Error &error) {
        // A taken name arrives as a thrown Error that names the file, unlike the refusals above,
        // which end with a message box and an uncompleted result.
        QCOMPARE(error.message(),
                 QStringLiteral("文件已存在，未写入任何文件：") + first.result.files.constFirst());
    }
    QCOMPARE(test::filesUnder(m_root->path()).size(), 1);
    QCOMPARE(test::fileBytes(first.result.files.constFirst()), written);
}

QTEST_GUILESS_MAIN(EinvoiceExportTest)
#include "einvoice_export_test.moc"
