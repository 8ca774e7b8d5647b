// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/einvoice_template.h"
#include "einvoice/einvoice_workbook.h"
#include "import/sheet.h"
#include "import/xlsx_reader.h"
#include "model/error.h"
#include "support/files_under.h"
#include "template_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kpxml;
using namespace kpxml::einvoice;
using kpxml::test::fileBytes;
using kpxml::test::storedEntries;
using kpxml::test::templateFile;

namespace {

// Tests the filling of template copies with invoice and line rows. A filled workbook is checked at
// three levels: its stored zip entries against those of the template, the XML of the two filled
// sheets, and the cell texts as the import's reader returns them. Further tests move or remove
// elements in the template's sheet before filling, and provoke failures to see that no output
// stays behind. Rows count from zero in the read-back checks, so spreadsheet row 4, the first one
// filled, is row 3 there.
const std::string InvoicesPart = "xl/worksheets/sheet1.xml";
const std::string LinesPart = "xl/worksheets/sheet6.xml";

// The sheet a spreadsheet program opens with, read by the import's own reader; `activeTab`
// picks another one.
std::unique_ptr<Sheet> readSheet(const QByteArray &workbook, int activeTab = 0)
{
    QByteArray bytes = workbook;
    if (activeTab != 0) {
        // The reader is given no sheet number; it follows activeTab in the workbook part, so
        // changing that value is the way to reach another sheet. It counts from zero: 5 opens the
        // lines sheet.
        QByteArray book = kpxml::test::partOf(workbook, "xl/workbook.xml");
        const QByteArray tab = "activeTab=\"" + QByteArray::number(activeTab) + '"';
        book.replace("activeTab=\"0\"", tab);
        bytes = kpxml::test::withParts(workbook, {{"xl/workbook.xml", book}});
    }
    return readXlsx(bytes);
}

QString text(const Sheet &sheet, int row, int col)
{
    return sheet.cell(row, col).text.toString();
}

// Builds a row from pairs of column and text, with columns counted from zero and not negative.
// Columns left out become empty cells: pairs for 0 and 5 give six cells, of which 1 to 4 are
// empty.
SheetRow cells(std::initializer_list<std::pair<int, QString>> placed)
{
    SheetRow row;
    for (const auto &[col, value] : placed) {
        // The row only grows, so the pairs may come in any order without cutting off cells already
        // placed.
        if (row.size() <= std::size_t(col))
            row.resize(std::size_t(col) + 1);
        row[std::size_t(col)] = value;
    }
    return row;
}

QString writeError(const Template &t, const FilledRows &rows, const QString &path)
{
    try {
        writeFilledWorkbook(t, rows, path);
    } catch (const Error &e) {
        return e.message();
    }
    // Differs from every message, so a write that succeeds against expectation is visible in the
    // test's output.
    return QStringLiteral("(written)");
}

} // namespace

class EinvoiceWorkbookTest : public QObject
{
    Q_OBJECT

private slots:
    void testFilledCopy();
    void testOddPlacesStayWellFormed_data();
    void testOddPlacesStayWellFormed();
    void testRefusalsLeaveNoFile_data();
    void testRefusalsLeaveNoFile();
};

void EinvoiceWorkbookTest::testFilledCopy()
{
    const QString templatePath = templateFile("platform.xlsx");
    // Loaded without the check for needed columns, since only the filling is tested here.
    const Template t = Template::load(templatePath);
    FilledRows rows;
    // The first invoice reaches column 38 and the second only column 6, so the rows differ in
    // length. Between them they hold markup characters, outer spaces, control characters and half
    // a surrogate pair.
    rows.invoices = {
        cells({{0, QStringLiteral("FP202604010001")},
               {1, QStringLiteral("普通发票")},
               {3, QStringLiteral("是")},
               {5, QStringLiteral("甲 & <乙> 公司")},
               {11, QStringLiteral("广东省")},
               {22, QStringLiteral(" 前后有空格 ")},
               {38, QStringLiteral("王五")}}),
        cells({{0, QStringLiteral("FP202604010002")},
               {5, QStringLiteral("控制\u0001字符\u0008去掉，回车\r保留")},
               {6, (QStringLiteral("生僻字\U00020000与落单的")) + QChar(0xD800)}}),
    };
    rows.lines = {
        cells({{0, QStringLiteral("FP202604010001")},
               {1, QStringLiteral("复印纸")},
               {7, QStringLiteral("2260.00")},
               {8, QStringLiteral("0.13")}}),
        cells({{0, QStringLiteral("FP202604010001")},
               {1, QStringLiteral("运输服务")},
               {8, QStringLiteral("0.09")}}),
        cells({{0, QStringLiteral("FP202604010002")}, {13, QStringLiteral("无烟煤")}}),
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("数电批量开票文件1.xlsx"));
    writeFilledWorkbook(t, rows, path);
    // Nothing but the target may be in the folder, so a temporary file left over from writing
    // would fail here.
    QCOMPARE(kpxml::test::filesUnder(dir.path()),
             QStringList{QStringLiteral("数电批量开票文件1.xlsx")});

    // Every entry but the two sheets keeps its compressed bytes and CRC, in the same order.
    const QByteArray original = fileBytes(templatePath);
    const QByteArray filled = fileBytes(path);
    const auto before = storedEntries(original);
    const auto after = storedEntries(filled);
    // Must come before the loop, which uses the same index for both lists.
    QCOMPARE(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        QCOMPARE(after[i].name, before[i].name);
        // The two filled sheets are compared by name and position only; their content is examined
        // further down.
        if (before[i].name == InvoicesPart || before[i].name == LinesPart)
            continue;
        QCOMPARE(after[i].method, before[i].method);
        QCOMPARE(after[i].crc, before[i].crc);
        QVERIFY2(after[i].compressed == before[i].compressed, before[i].name.c_str());
    }

    // In the sheets only the used range and the rows from 4 on are new.
    const struct
    {
        // The used range ends at the last heading column and the last filled row. Three heading
        // rows and two invoices give AM5, where AM is index 38; three heading rows and three lines
        // give N6, where N is index 13.
        std::string part;
        QByteArray dimension;
    } sheets[] = {{InvoicesPart, "<dimension ref=\"A1:AM5\"/>"},
                  {LinesPart, "<dimension ref=\"A1:N6\"/>"}};
    for (const auto &[part, dimension] : sheets) {
        const QByteArray was = kpxml::test::partOf(original, part);
        QByteArray is = kpxml::test::partOf(filled, part);
        QVERIFY2(is.contains(dimension), is.left(300).constData());
        // Undoes the two permitted changes: the used range is set back to A1, and the rows from 4
        // to the end of the sheet data are cut out. What remains must equal the template's sheet
        // byte for byte.
        is.replace(dimension, "<dimension ref=\"A1\"/>");
        const qsizetype rowsBegin = is.indexOf("<row r=\"4\">");
        const qsizetype rowsEnd = is.indexOf("</sheetData>");
        // indexOf gives -1 when nothing is found, so this also confirms that both marks exist
        // before the cut is made.
        QVERIFY(rowsBegin > 0 && rowsEnd > rowsBegin);
        QCOMPARE(is.remove(rowsBegin, rowsEnd - rowsBegin), was);
    }
    const QByteArray invoicesXml = kpxml::test::partOf(filled, InvoicesPart);
    QVERIFY(
        invoicesXml.contains("<c r=\"B4\" s=\"1\" t=\"inlineStr\"><is><t>普通发票</t></is></c>"));
    // The style comes from the template's column L, which has style 2, while B4 above has style 1.
    QVERIFY(invoicesXml.contains("<c r=\"L4\" s=\"2\" t=\"inlineStr\">"));
    // Without this attribute a spreadsheet program may drop the spaces at both ends.
    QVERIFY(invoicesXml.contains("<t xml:space=\"preserve\"> 前后有空格 </t>"));
    QVERIFY(invoicesXml.contains("甲 &amp; &lt;乙&gt; 公司"));

    // Read back as a spreadsheet program reads it.
    const auto templateInvoices = readSheet(original);
    const auto invoices = readSheet(filled);
    for (int row = 0; row < 3; ++row) {
        // Goes one column past AM, which is index 38, to show that nothing was added beside the
        // headings.
        for (int col = 0; col < 40; ++col)
            QCOMPARE(text(*invoices, row, col), text(*templateInvoices, row, col));
    }
    QCOMPARE(text(*invoices, 2, 5), QStringLiteral("购买方名称"));
    QCOMPARE(text(*invoices, 3, 0), QStringLiteral("FP202604010001"));
    // Column 2 was not given in the first invoice, so it must read as empty text.
    QCOMPARE(text(*invoices, 3, 2), QString());
    QCOMPARE(text(*invoices, 3, 5), QStringLiteral("甲 & <乙> 公司"));
    QCOMPARE(text(*invoices, 3, 22), QStringLiteral(" 前后有空格 "));
    QCOMPARE(text(*invoices, 3, 38), QStringLiteral("王五"));
    // U+0001 and U+0008 are not allowed in XML 1.0 and are left out. The carriage return is
    // allowed, but a raw one would be read back as a line feed, so it needs a character reference
    // to survive.
    QCOMPARE(text(*invoices, 4, 5), QStringLiteral("控制字符去掉，回车\r保留"));
    // The complete pair for U+20000 is kept, while the lone surrogate, which UTF-8 cannot express,
    // is replaced by U+FFFD.
    QCOMPARE(text(*invoices, 4, 6), (QStringLiteral("生僻字\U00020000与落单的")) + QChar(0xFFFD));
    // Two invoices fill rows 3 and 4, so the next one must be empty.
    QCOMPARE(invoices->cell(5, 0).kind, CellKind::Empty);

    const auto lines = readSheet(filled, 5);
    QCOMPARE(text(*lines, 2, 7), QStringLiteral("金额"));
    // The zeros at the end survive because the amount is stored as text and not as a number.
    QCOMPARE(text(*lines, 3, 7), QStringLiteral("2260.00"));
    QCOMPARE(text(*lines, 4, 1), QStringLiteral("运输服务"));
    QCOMPARE(text(*lines, 5, 13), QStringLiteral("无烟煤"));
    QCOMPARE(lines->cell(6, 0).kind, CellKind::Empty);

    // The template is read once and serves every file of an export alike.
    const QString second = dir.filePath(QStringLiteral("数电批量开票文件2.xlsx"));
    writeFilledWorkbook(t, rows, second);
    // Equal bytes also mean that nothing varying, such as the time of writing, goes into the file.
    QCOMPARE(fileBytes(second), filled);
}

// Elements a spreadsheet program would not write where they stand are taken as they come, and the
// filled copy still reads back: as a filled file, with the rows in place and one used range.
void EinvoiceWorkbookTest::testOddPlacesStayWellFormed_data()
{
    QTest::addColumn<QByteArrayList>("edits"); // in the invoices sheet: what, by what, ...

    const QByteArray dimension = "<dimension ref=\"A1\"/>";
    const QByteArray margins = "<pageMargins";
    QTest::newRow("sheetPr after the rows") << QByteArrayList{margins, "<sheetPr/>" + margins};
    QTest::newRow("no used range") << QByteArrayList{dimension, ""};
    QTest::newRow("no used range, sheetPr after the rows")
        << QByteArrayList{dimension, "", margins, "<sheetPr/>" + margins};
    QTest::newRow("the used range after the rows")
        << QByteArrayList{dimension, "", margins, dimension + margins};
}

void EinvoiceWorkbookTest::testOddPlacesStayWellFormed()
{
    QFETCH(QByteArrayList, edits);
    const QByteArray platform = fileBytes(templateFile("platform.xlsx"));
    QByteArray sheet = kpxml::test::partOf(platform, InvoicesPart);
    // The list holds pairs of old and new text, hence the step of two.
    for (qsizetype i = 0; i + 1 < edits.size(); i += 2) {
        // An edit that matches nothing would test the unchanged sheet and pass without proof.
        QVERIFY(sheet.contains(edits[i]));
        sheet.replace(edits[i], edits[i + 1]);
    }
    const Template t = Template::fromBytes(
        kpxml::test::withParts(platform, {{InvoicesPart, sheet}}), QStringLiteral("t.xlsx"));

    FilledRows rows;
    rows.invoices = {cells({{0, QStringLiteral("FP1")}, {5, QStringLiteral("甲公司")}})};
    rows.lines = {cells({{0, QStringLiteral("FP1")}, {1, QStringLiteral("复印纸")}})};
    const QByteArray filled = filledWorkbook(t, rows, QStringLiteral("数电.xlsx"));
    const QByteArray xml = kpxml::test::partOf(filled, InvoicesPart);
    // Whether the element was missing, misplaced or in order, exactly one may be in the result.
    QCOMPARE(xml.count("<dimension "), 1);
    // The row reaches only column F, yet the range runs to AM, because the headings count too; row
    // 4 is the single invoice below three heading rows.
    QVERIFY(xml.contains("<dimension ref=\"A1:AM4\"/>"));
    try {
        Template::fromBytes(filled, QStringLiteral("数电.xlsx"));
        // QFAIL records the failure and returns; it throws nothing, so the handler below does not
        // see it.
        QFAIL("the filled copy reads back as a blank template");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("第4行已有数据")), qPrintable(e.message()));
    }
    QCOMPARE(text(*readSheet(filled), 3, 5), QStringLiteral("甲公司"));
}

void EinvoiceWorkbookTest::testRefusalsLeaveNoFile_data()
{
    QTest::addColumn<QString>(
        "target"); // in the test's folder, which holds "a file" and "taken.xlsx/"
    QTest::addColumn<int>("longText"); // characters of one cell
    // %1: the target. The system's reason follows in brackets; its wording is the system's.
    QTest::addColumn<QString>("message");

    // The parent of the target is a regular file, so no file can be created beneath it.
    QTest::newRow("folder is a file")
        << "a file/数电.xlsx" << 10 << "无法保存文件“%1”：无法创建文件（";
    QTest::newRow("name taken by a folder")
        << "taken.xlsx" << 10 << "无法保存文件“%1”：无法创建文件（";
    // A spreadsheet cell takes at most 32,767 characters, so 32,768 is the smallest length too
    // long. The text is at index 5 of the first invoice, which the message counts as row 4, column
    // 6.
    QTest::newRow("cell beyond a spreadsheet's cell")
        << "数电.xlsx" << 32768
        << "无法生成文件“%1”：工作表“1-发票基本信息”第4行第6列的内容过长或超出表格范围。";
}

void EinvoiceWorkbookTest::testRefusalsLeaveNoFile()
{
    QFETCH(QString, target);
    QFETCH(int, longText);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QFile aFile(dir.filePath(QStringLiteral("a file")));
    QVERIFY(aFile.open(QIODevice::WriteOnly));
    aFile.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.xlsx")));

    const Template t = Template::load(templateFile("platform.xlsx"));
    FilledRows rows;
    rows.invoices = {cells({{0, QStringLiteral("FP1")}, {5, QString(longText, u'甲')}})};
    rows.lines = {cells({{0, QStringLiteral("FP1")}})};
    const QString path = dir.filePath(target);
    const QString error = writeError(t, rows, path);
    // Only the beginning is compared, because the reason after the opening bracket is worded by
    // the system.
    QVERIFY2(error.startsWith(message.arg(QDir::toNativeSeparators(path))), qPrintable(error));
    // Neither a partial target nor a temporary file may remain; the file made above is the only
    // one left.
    QCOMPARE(kpxml::test::filesUnder(dir.path()), QStringList{QStringLiteral("a file")});
}

QTEST_GUILESS_MAIN(EinvoiceWorkbookTest)
#include "einvoice_workbook_test.moc"
