// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/sheet_scan.h"
#include "model/error.h"

#include <QTest>

using namespace kpxml;
using namespace kpxml::einvoice;

// Feeds small worksheet documents, built in memory, to scanSheet and compares the returned
// SheetScan: texts, column styles, drop-downs and the byte offsets the writer edits at. Most tests
// go through scanFilled, which fixes where the data rows begin, so rows 1 to 3 are head and row 4
// is the first data row. The test of kept cells builds its own request instead. Offsets are
// checked by cutting the same XML at them, so each test holds on to the bytes it scanned. Refused
// documents are compared by the whole text of the Error.
class SheetScanTest : public QObject
{
    Q_OBJECT

private slots:
    void testTemplateSheet();
    void testWhereTheWriterWrites_data();
    void testWhereTheWriterWrites();
    void testFirstDataRow_data();
    void testFirstDataRow();
    void testKeptCells();
    void testRefusals_data();
    void testRefusals();
};

namespace {

// Bound to a prefix in the template test and declared as the default namespace by worksheet(), so
// the scan is tried with prefixed and with plain element names.
const QByteArray MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Counted from 0, while the r attribute counts from 1: index 3 is the row with r="4", and the last
// head row has index 2.
constexpr int FirstDataRow = 3;

// The body is pasted in unescaped and its elements need no prefix, as the root declares the main
// namespace as the default one.
QByteArray worksheet(const QByteArray &body)
{
    return "<worksheet xmlns=\"" + MainNs + "\">" + body + "</worksheet>";
}

// With the shared list left out, no shared string index can be resolved. The part name is given
// without a leading slash; the refusals expect it back with one.
SheetScan scanFilled(const QByteArray &xml, const std::vector<QString> &shared = {})
{
    ScanRequest request;
    request.firstDataRow = FirstDataRow;
    return scanSheet(xml, "xl/worksheets/sheet1.xml", shared, request);
}

QByteArray between(const QByteArray &xml, qsizetype begin, qsizetype end)
{
    // Offsets that are missing (-1) or in the wrong order yield "-", so they can't pass for an
    // empty range, which yields no bytes when begin equals end.
    return begin < 0 || end < begin ? QByteArray("-") : xml.mid(begin, end - begin);
}

} // namespace

// A head of three rows as the platform's template has it, under a prefix: the texts of the head
// (shared, inline with runs and readings, numbers), the column styles, both forms of drop-down,
// and the places the writer edits.
void SheetScanTest::testTemplateSheet()
{
    const QByteArray xml = "<x:worksheet xmlns:x=\"" + MainNs
        + "\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\""
          " xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
          "<x:dimension ref=\"A1:C3\"/>"
          "<x:cols><x:col min=\"1\" max=\"2\" style=\"5\"/><x:col min=\"3\" max=\"99999\" "
          "style=\"6\"/>"
          "<x:col min=\"0\" max=\"1\" style=\"7\"/><x:col min=\"4\" max=\"4\"/></x:cols>"
          "<x:sheetData>"
          "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c></x:row>"
          "<x:row r=\"2\"><x:c r=\"B2\" "
          "t=\"inlineStr\"><x:is><x:r><x:t>限20</x:t></x:r><x:r><x:t>字符"
          "</x:t></x:r><x:rPh><x:t>よみ</x:t></x:rPh></x:is></x:c></x:row>"
          "<x:row r=\"3\"><x:c r=\"A3\" t=\"s\"><x:v>1</x:v></x:c><x:c "
          "t=\"str\"><x:v>名称_x000D_</x:v>"
          "</x:c><x:c r=\"C3\"><x:v>12.5</x:v></x:c><x:c r=\"D3\" s=\"3\"/></x:row>"
          "</x:sheetData>"
          "<x:dataValidations count=\"1\"><x:dataValidation type=\"list\" sqref=\"A4:A1001 C4\">"
          "<x:formula1>\"是,否\"</x:formula1></x:dataValidation>"
          "<x:dataValidation type=\"whole\" sqref=\"B4\"><x:formula1>1</x:formula1>"
          "</x:dataValidation></x:dataValidations>"
          "<x:extLst><x:ext><x14:dataValidations><x14:dataValidation type=\"list\">"
          "<x14:formula1><xm:f>sfzjlx!$A$1:$A$5</xm:f></x14:formula1><xm:sqref>B4:B1001</xm:sqref>"
          "</x14:dataValidation></x14:dataValidations></x:ext></x:extLst>"
          "</x:worksheet>";
    // The two shared strings are reached by index: A1 holds 0 and A3 holds 1.
    const SheetScan scan = scanFilled(xml, {QStringLiteral("说明"), QStringLiteral("发票流水号")});

    // Keys are row, then column, from 0, so {1, 1} is B2. Its two runs are joined and the phonetic
    // reading is left out. The cell without r follows A3 and so becomes {2, 1}, and its _x000D_ is
    // decoded to a carriage return.
    const std::map<std::pair<int, int>, QString> texts = {
        {{0, 0}, QStringLiteral("说明")},       {{1, 1}, QStringLiteral("限20字符")},
        {{2, 0}, QStringLiteral("发票流水号")}, {{2, 1}, QStringLiteral("名称\r")},
        {{2, 2}, QStringLiteral("12.5")},
    };
    QCOMPARE(scan.texts, texts);
    QCOMPARE(scan.lastHeadRow, 2);
    // D3 has a style but no value: it widens the head to column 3 although it adds no text, and
    // although the used range in the file ends at C.
    QCOMPARE(scan.lastHeadCol, 3);
    QVERIFY(!scan.firstDataRow);

    // Columns beyond the sheet are cut to it; a range from column 0 or without a style is none.
    QCOMPARE(scan.columnStyles.size(), std::size_t(2));
    // From min="3" max="99999": the first column becomes 2 from 0, and the last is cut to 16383,
    // the index of the last of 16384 columns.
    QCOMPARE(scan.columnStyles[1].firstCol, 2);
    QCOMPARE(scan.columnStyles[1].lastCol, 16383);
    QCOMPARE(scan.columnStyles[1].style, 6);

    // One from the plain element and one from the extension list; the validation of type "whole"
    // isn't a list and is left out.
    QCOMPARE(scan.listValidations.size(), std::size_t(2));
    // The quotes stay in the source, which keeps a literal list of choices apart from a reference
    // to cells such as the next one.
    QCOMPARE(scan.listValidations[0].source, QStringLiteral("\"是,否\""));
    // A sqref may name several places separated by blanks: A4:A1001 and C4 make two ranges.
    QCOMPARE(scan.listValidations[0].ranges.size(), std::size_t(2));
    QCOMPARE(scan.listValidations[1].source, QStringLiteral("sfzjlx!$A$1:$A$5"));
    // Row first, then column: index 1000 and 1 is B1001, the last cell of B4:B1001, so the end of
    // a range belongs to it.
    QVERIFY(scan.listValidations[1].ranges[0].contains(1000, 1));

    // The colon belongs to the prefix, so it can be put directly before an element name.
    QCOMPARE(scan.prefix, QByteArray("x:"));
    QCOMPARE(between(xml, scan.dimensionBegin, scan.dimensionEnd),
             QByteArray("<x:dimension ref=\"A1:C3\"/>"));
    // No data rows follow the head, so both offsets meet just before the end tag of sheetData.
    QCOMPARE(between(xml, scan.rowsEnd, scan.tailBegin), QByteArray());
    QVERIFY(xml.sliced(scan.tailBegin).startsWith("</x:sheetData>"));
    QVERIFY(!scan.sheetDataEmptyTag);
}

// What lies between the end of the head rows and the copied tail (the writer drops it), and
// what stands at the place of a missing used range.
void SheetScanTest::testWhereTheWriterWrites_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("replaced");
    QTest::addColumn<QByteArray>("tail");
    // The bytes that must follow the place where a used range would be inserted.
    QTest::addColumn<QByteArray>("afterDimension");
    QTest::addColumn<bool>("emptyTag");

    // Row 3 is the last head row, so whatever follows it inside sheetData counts as data rows.
    const QByteArray head = "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>h</t></is></c></row>";
    // Cell A4 has a style but no content, so these rows are to be replaced and still don't count
    // as data.
    QTest::newRow("empty data rows go")
        << "<sheetData>" + head
            + "<row r=\"4\"><c r=\"A4\" s=\"1\"/></row><row r=\"9\"/></sheetData>"
        << QByteArray("<row r=\"4\"><c r=\"A4\" s=\"1\"/></row><row r=\"9\"/>")
        << QByteArray("</sheetData>") << QByteArray("<sheetData>") << false;
    // The insertion point lies behind the whole sheetPr element with its child, and before
    // sheetData.
    QTest::newRow("used range after the properties")
        << "<sheetPr><tabColor rgb=\"FF0000\"/></sheetPr><sheetData>" + head + "</sheetData>"
        << QByteArray() << QByteArray("</sheetData>") << QByteArray("<sheetData>") << false;
    // There is no end tag to stop at, so the element itself is the replaced piece and the tail
    // starts with what comes after it. The flag tells this case from the next one.
    QTest::newRow("empty element")
        << QByteArray("<sheetData/><mergeCells count=\"0\"/>") << QByteArray("<sheetData/>")
        << QByteArray("<mergeCells") << QByteArray("<sheetData/>") << true;
    QTest::newRow("start and end tag, nothing inside")
        << QByteArray("<sheetData></sheetData>") << QByteArray() << QByteArray("</sheetData>")
        << QByteArray("<sheetData>") << false;
}

void SheetScanTest::testWhereTheWriterWrites()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, replaced);
    QFETCH(QByteArray, tail);
    QFETCH(QByteArray, afterDimension);
    QFETCH(bool, emptyTag);
    const QByteArray xml = worksheet(body);
    const SheetScan scan = scanFilled(xml);
    QCOMPARE(between(xml, scan.rowsEnd, scan.tailBegin), replaced);
    QVERIFY(xml.sliced(scan.tailBegin).startsWith(tail));
    // None of the bodies has a used range, so its offset is -1 and the insertion point is what
    // counts.
    QCOMPARE(scan.dimensionBegin, qsizetype(-1));
    QVERIFY(xml.sliced(scan.dimensionInsertAt).startsWith(afterDimension));
    QCOMPARE(scan.sheetDataEmptyTag, emptyTag);
    QVERIFY(!scan.firstDataRow);
}

// A filled file chosen as the template: the first data row with content, from 0; -1 for none.
void SheetScanTest::testFirstDataRow_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<int>("first");
    // Zero is content like any other value. Row 4 is absent, and the answer follows r="5", giving
    // index 4, not the position in the XML.
    QTest::newRow("a value") << QByteArray("<row r=\"5\"><c r=\"B5\"><v>0</v></c></row>") << 4;
    QTest::newRow("a formula without value")
        << QByteArray("<row r=\"4\"><c r=\"C4\"><f>A1</f></c></row>") << 3;
    QTest::newRow("a shared string")
        << QByteArray("<row r=\"4\"><c r=\"A4\" t=\"s\"><v>0</v></c></row>") << 3;
    // The first row is taken as row 1, so the fourth has index 3; the empty ones before it still
    // move the count.
    QTest::newRow("rows without r count on")
        << QByteArray("<row><c/></row><row/><row/><row><c><v>1</v></c></row>") << 3;
    QTest::newRow("an empty text")
        << QByteArray("<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t/></is></c>"
                      "</row>")
        << -1;
    // The test's shared list has one entry, so index 7 finds no text and the cell counts as empty.
    QTest::newRow("a shared string that is not there")
        << QByteArray("<row r=\"4\"><c r=\"A4\" t=\"s\"><v>7</v></c></row>") << -1;
}

void SheetScanTest::testFirstDataRow()
{
    QFETCH(QByteArray, rows);
    QFETCH(int, first);
    const SheetScan scan =
        scanFilled(worksheet("<sheetData>" + rows + "</sheetData>"), {QStringLiteral("甲")});
    QCOMPARE(scan.firstDataRow.value_or(-1), first);
}

// A sheet that only feeds drop-downs keeps the texts of the cells asked for, no others.
void SheetScanTest::testKeptCells()
{
    const QByteArray xml =
        worksheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>身份证</t>"
                  "</is></c><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
                  "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>护照</t></is></c>"
                  "</row><row r=\"3\"><c r=\"A3\"/></row></sheetData>");
    ScanRequest request;
    // Rows 0 to 4 of column 0. B1 lies outside and is dropped; A3 lies inside but has no text and
    // so gets no entry.
    request.keep = {ooxml::CellRange{0, 0, 4, 0}};
    const SheetScan scan = scanSheet(xml, "xl/worksheets/sheet3.xml", {}, request);
    const std::map<std::pair<int, int>, QString> texts = {{{0, 0}, QStringLiteral("身份证")},
                                                          {{1, 0}, QStringLiteral("护照")}};
    QCOMPARE(scan.texts, texts);
}

void SheetScanTest::testRefusals_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    const QString part = QStringLiteral("“/xl/worksheets/sheet1.xml”");
    // The root is in the right namespace, so the element's name must be what gives it away.
    QTest::newRow("a chart sheet")
        << "<chartsheet xmlns=\"" + MainNs + "\"/>" << QStringLiteral("部件%1不是工作表").arg(part);
    QTest::newRow("no rows at all")
        << worksheet("<cols/>") << QStringLiteral("工作表部件%1没有数据区（sheetData）").arg(part);
    QTest::newRow("row inside another element")
        << worksheet("<sheetData><x><row r=\"1\"/></x></sheetData>")
        << QStringLiteral("工作表部件%1的行（row）嵌套在其他元素之内").arg(part);
    // The number is refused for its leading zero, though it would read as 1.
    QTest::newRow("row number") << worksheet("<sheetData><row r=\"01\"/></sheetData>")
                                << QStringLiteral("工作表部件%1的行号“01”无效").arg(part);
    // Row numbers must rise strictly; repeating 2 is already out of order.
    QTest::newRow("rows out of order")
        << worksheet("<sheetData><row r=\"2\"/><row r=\"2\"/></sheetData>")
        << QStringLiteral("工作表部件%1的第2行不在顺序位置上").arg(part);
    QTest::newRow("cell place") << worksheet(
        "<sheetData><row r=\"1\"><c r=\"1A\"/></row></sheetData>")
                                << QStringLiteral("工作表部件%1的单元格位置“1A”无效").arg(part);
}

void SheetScanTest::testRefusals()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    try {
        scanFilled(xml);
        // Reached when the scan accepts the document; without it a missing refusal would pass
        // unnoticed.
        QFAIL("no refusal");
    } catch (const Error &e) {
        QCOMPARE(e.message(), message);
    }
}

QTEST_APPLESS_MAIN(SheetScanTest)
#include "sheet_scan_test.moc"
