// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/sheet.h"
#include "import/xlsx_reader.h"
#include "model/error.h"
#include "ooxml/cell_reference.h"
#include "ooxml/cell_values.h"
#include "ooxml/zip_writer.h"
#include "support/test_data.h"

#include <QFile>
#include <QTest>

#include <bit>
#include <cstdlib>
#include <map>

using namespace kpxml;
using kpxml::test::testData;

// Checks that an xlsx package held in memory is read into one sheet with the expected cell kinds,
// numbers and texts, or is refused with the expected message. Some inputs are stored fixture
// files; the rest are built as XML strings, gathered in a map from part name to bytes, and zipped
// just before reading. Data functions fill a table, and the test of the same name runs once per
// row, fetching the columns and calling the reader. One test skips the package and feeds number
// texts straight to the number parser.
Q_DECLARE_METATYPE(kpxml::CellKind)

namespace {

const QByteArray MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray PackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
// The parts are declared as UTF-8, and the Chinese literals below go into them as raw bytes, so
// this source has to be compiled with UTF-8 string literals.
const QByteArray Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

using Parts = std::map<QByteArray, QByteArray>;

// A zip holding the given parts; `encrypted` is stored with a password.
QByteArray zipOf(const Parts &parts, const QByteArray &encrypted = {})
{
    // Entries are added in the map's key order, so the order in which a test assigns its parts has
    // no effect on the zip. With the default empty `encrypted`, no named part matches and nothing
    // gets a password.
    ooxml::ZipWriter zip;
    for (const auto &[name, data] : parts) {
        ooxml::ZipEntryOptions options;
        if (name == encrypted)
            options.password = "secret";
        zip.add(name.toStdString(), data, options);
    }
    return zip.finish();
}

QByteArray rels(const QByteArray &entries)
{
    return Decl + "<Relationships xmlns=\"" + PackageRelNs + "\">" + entries + "</Relationships>";
}

// The type is a bare word such as "worksheet", appended to the transitional namespace. Tests
// needing strict types have to write the Relationship element themselves. The target goes in as
// given, relative or absolute.
QByteArray rel(const QByteArray &id, const QByteArray &type, const QByteArray &target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + RelNs + "/" + type + "\" Target=\"" + target
        + "\"/>";
}

QByteArray worksheet(const QByteArray &sheetData)
{
    // The dimension claims the whole grid, 16384 columns by 1048576 rows, whatever cells follow. A
    // reader that reserved room from it would need over 17 billion cells for a sheet holding one.
    return Decl + "<worksheet xmlns=\"" + MainNs
        + "\"><dimension ref=\"A1:XFD1048576\"/><sheetData>" + sheetData
        + "</sheetData></worksheet>";
}

// A workbook of one sheet at the usual places; shared strings and styles only when given.
Parts simpleBook(const QByteArray &sheetData, const QByteArray &sharedStrings = {},
                 const QByteArray &styles = {}, const QByteArray &workbookPr = {})
{
    // The ids tie the parts together: the root relationship leads to the workbook, whose r:id
    // "rId1" is looked up in the workbook's own relationships to find the sheet. Changing an id or
    // path in one place only breaks that chain.
    Parts parts;
    parts["_rels/.rels"] = rels(rel("rId1", "officeDocument", "xl/workbook.xml"));
    parts["xl/workbook.xml"] = Decl + "<workbook xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs
        + "\">" + workbookPr + "<sheets><sheet name=\"清单\" sheetId=\"1\" r:id=\"rId1\"/>"
        + "</sheets></workbook>";
    QByteArray bookRels = rel("rId1", "worksheet", "worksheets/sheet1.xml");
    // The test is for null, not for empty: a default-constructed array leaves out both the part
    // and its relationship, while an empty but non-null one would still produce a part with a bare
    // root element.
    if (!sharedStrings.isNull()) {
        bookRels += rel("rId2", "sharedStrings", "sharedStrings.xml");
        parts["xl/sharedStrings.xml"] =
            Decl + "<sst xmlns=\"" + MainNs + "\">" + sharedStrings + "</sst>";
    }
    if (!styles.isNull()) {
        bookRels += rel("rId3", "styles", "styles.xml");
        parts["xl/styles.xml"] =
            Decl + "<styleSheet xmlns=\"" + MainNs + "\">" + styles + "</styleSheet>";
    }
    parts["xl/_rels/workbook.xml.rels"] = rels(bookRels);
    parts["xl/worksheets/sheet1.xml"] = worksheet(sheetData);
    return parts;
}

// `levels` unknown elements, each inside the one before.
QByteArray nested(int levels)
{
    // The result is balanced, so it can stand inside a root element without making the part
    // ill-formed. The root adds one level of its own: 63 here gives a part 64 deep, and 64 gives
    // 65.
    return QByteArray("<x>").repeated(levels) + QByteArray("</x>").repeated(levels);
}

CellValue cellAt(const Sheet &sheet, const QString &ref)
{
    const auto place = ooxml::parseCellRef(ref.toStdString());
    // A reference that does not parse is a mistake in the test table, not a result to compare, so
    // the whole run stops instead of failing one row.
    if (!place)
        qFatal("bad reference in the test");
    return sheet.cell(place->row, place->col);
}

QByteArray fixture(const QString &name)
{
    QFile file(testData(QStringLiteral("import/") + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return file.readAll();
}

} // namespace

// QTest pairs slots by name: the one ending in _data runs first and fills the table, then its
// partner runs for each row. Renaming one without the other leaves the partner with no rows to
// fetch from.
class XlsxReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void testReadsFixtures_data();
    void testReadsFixtures();
    void testCellValues_data();
    void testCellValues();
    void testStoredNumbers_data();
    void testStoredNumbers();
    void testFollowsPackage_data();
    void testFollowsPackage();
    void testRejects_data();
    void testRejects();
};

void XlsxReaderTest::testReadsFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<CellKind>("kind");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");

    // File and cell names go through Latin-1, so they must stay plain ASCII; Chinese text is
    // passed as a QString instead. The order of the values streamed in has to match the order of
    // the columns above.
    const auto row = [](const char *tag, const char *file, const char *cell, CellKind kind,
                        double number, const QString &text = {}) {
        QTest::newRow(tag) << QString::fromLatin1(file) << QString::fromLatin1(cell) << kind
                           << number << text;
    };
    row("caption keeps its blanks", "types_xw.xlsx", "A1", CellKind::Text, 0,
        QStringLiteral(" 名称 "));
    row("text keeps blanks and U+3000", "types_xw.xlsx", "A2", CellKind::Text, 0,
        QStringLiteral("  复印纸\u3000"));
    row("number", "types_xw.xlsx", "D2", CellKind::Number, 0.3);
    // A date is kept as its serial day number, and only the kind tells it from a plain number: the
    // same 46006 without a date format would be a Number.
    row("custom date format", "types_xw.xlsx", "G2", CellKind::DateTime, 46006);
    row("percent is no date", "types_xw.xlsx", "K2", CellKind::Number, 0.17);
    row("rich text runs joined", "types_xw.xlsx", "A3", CellKind::Text, 0,
        QStringLiteral("中性笔"));
    row("formula gives its result", "types_xw.xlsx", "F3", CellKind::Number, 117);
    row("true", "types_xw.xlsx", "J3", CellKind::Boolean, 1);
    row("false", "types_xw.xlsx", "K3", CellKind::Boolean, 0);
    row("date with time", "types_xw.xlsx", "B4", CellKind::DateTime, 46006.77089120371);
    row("time alone", "types_xw.xlsx", "C4", CellKind::DateTime, 0.5);
    row("negative amount", "types_xw.xlsx", "F4", CellKind::Number, -50.25);
    // This value lies below 2^53 = 9007199254740992, so a double holds all 16 digits exactly.
    row("16-digit number", "types_xw.xlsx", "M4", CellKind::Number, 1234567890123456.0);
    row("formula text result", "types_xw.xlsx", "B5", CellKind::Text, 0, QStringLiteral("A4"));
    row("number text stays text", "types_xw.xlsx", "F5", CellKind::Text, 0,
        QStringLiteral(" 12.50 "));
    row("small number", "types_xw.xlsx", "E5", CellKind::Number, 5e-05);
    // Asking for a cell that is not there gives an Empty value rather than an error.
    row("cell absent", "types_xw.xlsx", "D4", CellKind::Empty, 0);
    row("error value", "error_value_xw.xlsx", "C3", CellKind::Error, 0, QStringLiteral("#N/A"));
    row("second sheet active (xlsxwriter)", "second_sheet_active_xw.xlsx", "A3", CellKind::Text, 0,
        QStringLiteral("乙"));
    row("second sheet active (openpyxl)", "second_sheet_active_op.xlsx", "A1", CellKind::Text, 0,
        QStringLiteral("名称"));
    row("openpyxl text", "basic_op.xlsx", "A3", CellKind::Text, 0, QStringLiteral("  乙\u3000"));
    // openpyxl writes formulas without calculating them, so such a cell has a formula but no
    // stored result. It must be told apart from an empty cell, because a value belongs there and
    // is not known.
    row("openpyxl formula without result", "formula_without_result_op.xlsx", "F3",
        CellKind::MissingValue, 0);
    row("empty A1", "empty_a1_xw.xlsx", "A1", CellKind::Empty, 0);
}

void XlsxReaderTest::testReadsFixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, cell);
    QFETCH(CellKind, kind);
    QFETCH(double, number);
    QFETCH(QString, text);

    const auto sheet = readXlsx(fixture(file));
    const CellValue value = cellAt(*sheet, cell);
    // All three fields are compared for each row, so the unused ones count too: a Text cell must
    // have number 0, and a Number cell must have no text. Booleans carry 1 or 0 in the number.
    QCOMPARE(value.kind, kind);
    QCOMPARE(value.number, number);
    QCOMPARE(value.text.toString(), text);
}

void XlsxReaderTest::testCellValues_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<QByteArray>("sharedStrings"); // null: no shared strings part
    QTest::addColumn<QByteArray>("styles");        // null: no styles part
    QTest::addColumn<QByteArray>("workbookPr");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<CellKind>("kind");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");

    const QByteArray none;
    // The s attribute of a cell counts from 0 within cellXfs alone. If the xf under cellStyleXfs
    // were counted as well, s="1" would land on format 0 and the date would turn into a number.
    // Likewise, the format 165 inside dxfs must not replace the one in numFmts, or s="4" would
    // become a date.
    const QByteArray dateStyles =
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot;天&quot;\"/></numFmts>"
        "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"31\"/><xf "
        "numFmtId=\"164\"/>"
        "<xf numFmtId=\"165\"/><xf numFmtId=\"49\"/><xf numFmtId=\" 164\"/></cellXfs>"
        "<dxfs><dxf><numFmt numFmtId=\"165\" formatCode=\"yyyy\"/></dxf></dxfs>";
    const auto row = [&](const char *tag, const QByteArray &data, const QByteArray &sst,
                         const QByteArray &styles, const char *cell, CellKind kind, double number,
                         const QString &text = {}, const QByteArray &workbookPr = {}) {
        // The workbook properties are the last argument, so that most rows can omit them, but the
        // fourth column; the stream follows the column order.
        QTest::newRow(tag) << data << sst << styles << workbookPr << QString::fromLatin1(cell)
                           << kind << number << text;
    };

    // Positions continue from the last known one. The first row is row 1, with cells A1 and B1; C5
    // is then given outright, so the next cell is D5; the last row follows row 5 and starts again
    // at column A, giving A6.
    const QByteArray unnumbered = "<row><c><v>1</v></c><c><v>2</v></c></row>"
                                  "<row r=\"5\"><c r=\"C5\"><v>3</v></c><c><v>4</v></c></row>"
                                  "<row><c><v>5</v></c></row>";
    row("row without r is the first", unnumbered, none, none, "B1", CellKind::Number, 2);
    row("cell without r follows", unnumbered, none, none, "D5", CellKind::Number, 4);
    row("row without r follows", unnumbered, none, none, "A6", CellKind::Number, 5);

    // Escapes are decoded once, from left to right. In the third string, _x005F_ gives an
    // underscore and the x0041_ after it stays as it is, so the result is _x0041_ and not A. D83D
    // and DE00 are two surrogate halves that together make one character, and the unfinished _x00
    // is left alone.
    const QByteArray sst = "<si><t xml:space=\"preserve\"> a_x000D__x000A_b </t></si>"
                           "<si><r><t>东</t></r><r><rPr><b/></rPr><t>京</t></r>"
                           "<rPh sb=\"0\" eb=\"1\"><t>とうきょう</t></rPh></si>"
                           "<si><t>_x005F_x0041_ _xD83D__xDE00_ _x00</t></si>";
    const QByteArray shared = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\">"
                              "<v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c></row>";
    row("escapes decoded, blanks kept", shared, sst, none, "A1", CellKind::Text, 0,
        QStringLiteral(" a\r\nb "));
    row("runs joined, phonetic run skipped", shared, sst, none, "B1", CellKind::Text, 0,
        QStringLiteral("东京"));
    row("escaped underscore, pair, partial escape", shared, sst, none, "C1", CellKind::Text, 0,
        QStringLiteral("_x0041_ \U0001F600 _x00"));

    const QByteArray typed =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>甲</t></r><r><t "
        "xml:space=\"preserve\"> 乙"
        "</t></r><rPh><t>x</t></rPh></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>_x0009_tab</t></is></c>"
        "<c r=\"C1\"><f>A1*2</f></c><c r=\"D1\" t=\"str\"><f>\"\"</f><v></v></c>"
        "<c r=\"E1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"F1\" t=\"b\"><v>1</v></c>"
        "<c r=\"G1\" t=\"d\"><v>2026-12-16T12:00:00</v></c><c r=\"H1\" "
        "t=\"d\"><v>1900-02-28</v></c>"
        "<c r=\"I1\" t=\"n\"><v>-1.5E-3</v></c><c r=\"J1\" t=\"s\"/>"
        "<c r=\"K1\" t=\"str\"><f>B1</f></c><c r=\"L1\" t=\"inlineStr\"><v>v_x0020_</v></c></row>";
    row("inline rich text", typed, none, none, "A1", CellKind::Text, 0, QStringLiteral("甲 乙"));
    row("inline escape", typed, none, none, "B1", CellKind::Text, 0, QStringLiteral("\ttab"));
    row("formula without value", typed, none, none, "C1", CellKind::MissingValue, 0);
    // The value element is present but empty, so the result is known to be empty text. K1 has a
    // formula and no value element at all, and therefore gives MissingValue. A null and an empty
    // QString compare equal, so only the kind separates the two.
    row("formula empty text", typed, none, none, "D1", CellKind::Text, 0, QString());
    row("formula error", typed, none, none, "E1", CellKind::Error, 0, QStringLiteral("#DIV/0!"));
    row("boolean", typed, none, none, "F1", CellKind::Boolean, 1);
    // Serial 46023 is 1 January 2026, and 16 December is 349 days later, giving 46372; noon adds
    // one half.
    row("ISO date", typed, none, none, "G1", CellKind::DateTime, 46372.5);
    // January's 31 days and February's 28 make 59. The 1900 system counts a 29 February 1900 that
    // never existed as day 60, so dates from March 1900 on are one higher than a plain day count.
    // This row lies before that step.
    row("ISO date before March 1900", typed, none, none, "H1", CellKind::DateTime, 59);
    row("number with exponent", typed, none, none, "I1", CellKind::Number, -0.0015);
    // No formula and no value: the type alone does not make it a shared string reference, so the
    // cell is Empty and no index is looked up.
    row("shared string cell without value", typed, none, none, "J1", CellKind::Empty, 0);
    row("text formula without value", typed, none, none, "K1", CellKind::MissingValue, 0);
    // An inlineStr cell normally keeps its text in an is element. Text found in v is taken as
    // well, and its escapes are decoded: _x0020_ becomes the trailing blank.
    row("inline text in v", typed, none, none, "L1", CellKind::Text, 0, QStringLiteral("v "));

    const QByteArray styled =
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>46006</v></c>"
        "<c r=\"B1\" s=\"2\"><v>46006</v></c><c r=\"C1\" s=\"3\"><v>46006</v></c>"
        "<c r=\"D1\" s=\"4\"><v>2</v></c><c r=\"E1\" s=\"5\"><v>7</v></c>"
        "<c r=\"F1\" s=\"99\"><v>8</v></c><c r=\"G1\"><v>9</v></c>"
        "<c r=\"H1\" s=\"1\"><v>-1</v></c><c r=\"I1\" s=\"1\"><v>2958466</v></c>"
        "<c r=\"J1\" s=\" 1 \"><v>46006</v></c><c r=\"K1\" s=\"6\"><v>46006</v></c>"
        "<c r=\"L1\" s=\"1\"><v>2957003</v></c><c r=\"M1\" s=\"1\"><v>3000000</v></c></row>";
    row("built-in date", styled, none, dateStyles, "A1", CellKind::DateTime, 46006);
    row("Chinese built-in date", styled, none, dateStyles, "B1", CellKind::DateTime, 46006);
    row("custom Chinese date", styled, none, dateStyles, "C1", CellKind::DateTime, 46006);
    row("literal in quotes is no date", styled, none, dateStyles, "D1", CellKind::Number, 2);
    row("text format", styled, none, dateStyles, "E1", CellKind::Number, 7);
    // There are seven formats, numbered 0 to 6. An index past them is not an error; the cell is
    // read as having no date format.
    row("style out of range", styled, none, dateStyles, "F1", CellKind::Number, 8);
    row("negative under a date format", styled, none, dateStyles, "H1", CellKind::Number, -1);
    // 2958465 is 31 December 9999, the last day of the calendar, so one more day is kept as a
    // plain number.
    row("beyond 9999 under a date format", styled, none, dateStyles, "I1", CellKind::Number,
        2958466);
    // Day 0 of the 1904 system is day 1462 of the 1900 system. Adding that difference while
    // reading lets every DateTime cell use the same count, whichever system the workbook has.
    row("date1904", styled, none, dateStyles, "A1", CellKind::DateTime, 46006 + 1462, {},
        "<workbookPr date1904=\"1\"/>");
    row("date1904 leaves numbers", styled, none, dateStyles, "G1", CellKind::Number, 9, {},
        "<workbookPr date1904=\"true\"/>");
    // The schema collapses blanks around a number attribute.
    row("style index with blanks", styled, none, dateStyles, "J1", CellKind::DateTime, 46006);
    row("format id with blanks", styled, none, dateStyles, "K1", CellKind::DateTime, 46006);
    row("row number with blanks and a leading zero", "<row r=\" 03\"><c><v>1</v></c></row>", none,
        none, "A3", CellKind::Number, 1);
    // Under 1904 dates, numbers outside the calendar stay the numbers stored.
    row("date1904 last day", styled, none, dateStyles, "L1", CellKind::DateTime, 2958465, {},
        "<workbookPr date1904=\"1\"/>");
    row("date1904 beyond 9999", styled, none, dateStyles, "M1", CellKind::Number, 3000000, {},
        "<workbookPr date1904=\"1\"/>");
    // Shifted, -1 would become 1461, which looks like a valid day. The sign must therefore be
    // checked on the stored number, before the shift.
    row("date1904 negative", styled, none, dateStyles, "H1", CellKind::Number, -1, {},
        "<workbookPr date1904=\"1\"/>");
    // Under the root, 63 more levels: the deepest nesting a part may have.
    row("workbook and styles nested 64 deep", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", none,
        nested(63), "A1", CellKind::Number, 1, {}, nested(63));
}

void XlsxReaderTest::testCellValues()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(QByteArray, sharedStrings);
    QFETCH(QByteArray, styles);
    QFETCH(QByteArray, workbookPr);
    QFETCH(QString, cell);
    QFETCH(CellKind, kind);
    QFETCH(double, number);
    QFETCH(QString, text);

    // The columns for shared strings and styles pass through unchanged, null included, so a row
    // also decides which parts the package has.
    const auto sheet = readXlsx(zipOf(simpleBook(sheetData, sharedStrings, styles, workbookPr)));
    const CellValue value = cellAt(*sheet, cell);
    QCOMPARE(value.kind, kind);
    QCOMPARE(value.number, number);
    QCOMPARE(value.text.toString(), text);
}

void XlsxReaderTest::testStoredNumbers_data()
{
    QTest::addColumn<QByteArray>("stored");
    // Short decimals take a quicker path than the rest; both must give the nearest double, the
    // value the C library's own conversion gives.
    for (const char *text :
         {"0.1", "12.87", "-0.17", "2.675", "1.", ".5", "-.5", "-0", "00012.50", "123456789012345",
          "0.00000000000001", "999999999999.999", "1234567890123456", "0.000000000000001",
          "9007199254740993", "4503599627370497.5", "1e5", "-1.5E-3", " 7 "})
        QTest::newRow(text) << QByteArray(text);
}

void XlsxReaderTest::testStoredNumbers()
{
    QFETCH(QByteArray, stored);
    const auto value = ooxml::parseNumber(stored.toStdString());
    QVERIFY(value.has_value());
    const double expected = std::strtod(stored.constData(), nullptr);
    // Bit for bit: QCOMPARE of doubles would allow a difference in the last places.
    QCOMPARE(std::bit_cast<quint64>(*value), std::bit_cast<quint64>(expected));
}

void XlsxReaderTest::testFollowsPackage_data()
{
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<QString>("sheetName");

    const QByteArray one =
        worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>一</t></is></c></row>");
    const QByteArray two =
        worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>二</t></is></c></row>");
    // `root` is the target as written in the root relationships, while `workbookPart` is the name
    // in the zip; they differ when the target is absolute. `relsPart` has to be in the _rels
    // folder beside the workbook, named after it, or the sheet ids cannot be resolved.
    const auto book = [&](const QByteArray &root, const QByteArray &workbookPart,
                          const QByteArray &relsPart, const QByteArray &workbookXml,
                          const QByteArray &bookRels, const Parts &sheets) {
        Parts parts = sheets;
        parts["_rels/.rels"] = rels(rel("rId1", "officeDocument", root));
        parts[workbookPart] = workbookXml;
        parts[relsPart] = rels(bookRels);
        return parts;
    };
    const auto workbook = [](const QByteArray &views,
                             const QByteArray &prefix = "r") -> QByteArray {
        return Decl + "<workbook xmlns=\"" + MainNs + "\" xmlns:" + prefix + "=\"" + RelNs + "\">"
            + views + "<sheets><sheet name=\"一\" sheetId=\"1\" " + prefix + ":id=\"a\"/>"
            + "<sheet name=\"二\" sheetId=\"2\" " + prefix + ":id=\"b\"/></sheets></workbook>";
    };
    const QByteArray twoRels =
        rel("a", "worksheet", "worksheets/s1.xml") + rel("b", "worksheet", "worksheets/s2.xml");
    const Parts twoSheets = {{"xl/worksheets/s1.xml", one}, {"xl/worksheets/s2.xml", two}};
    // activeTab counts from 0, so the first view picks the second sheet. The second view names the
    // other sheet, which shows up if the last view wins instead of the first.
    const QByteArray views =
        "<bookViews><workbookView activeTab=\"1\"/><workbookView activeTab=\"0\"/>"
        "</bookViews>";

    QTest::newRow("no view: first sheet")
        << book("xl/workbook.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", workbook({}),
                twoRels, twoSheets)
        << QStringLiteral("一");
    QTest::newRow("activeTab of the first view")
        << book("/xl/workbook.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                workbook(views), twoRels, twoSheets)
        << QStringLiteral("二");
    QTest::newRow("activeTab out of range: first sheet")
        << book("xl/workbook.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                workbook("<bookViews><workbookView activeTab=\"7\"/></bookViews>"), twoRels,
                twoSheets)
        << QStringLiteral("一");
    QTest::newRow("activeTab with blanks")
        << book("xl/workbook.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                workbook("<bookViews><workbookView activeTab=\" 1\"/></bookViews>"), twoRels,
                twoSheets)
        << QStringLiteral("二");
    QTest::newRow("relationship prefix other than r")
        << book("xl/workbook.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                workbook(views, "rel"), twoRels, twoSheets)
        << QStringLiteral("二");
    // Relative targets start from the folder of the workbook, here book/. So "../sheets/./two.xml"
    // becomes sheets/two.xml, while "/sheets/one.xml" starts from the root of the package.
    QTest::newRow("workbook elsewhere, absolute and parent targets") << book(
        "book/main.xml", "book/main.xml", "book/_rels/main.xml.rels", workbook(views),
        rel("a", "worksheet", "/sheets/one.xml") + rel("b", "worksheet", "../sheets/./two.xml"),
        {{"sheets/one.xml", one}, {"sheets/two.xml", two}}) << QStringLiteral("二");

    // The strict flavour: other namespaces for the elements, the r:id and the relationship types.
    const QByteArray strictMain = "http://purl.oclc.org/ooxml/spreadsheetml/main";
    const QByteArray strictRel = "http://purl.oclc.org/ooxml/officeDocument/relationships";
    Parts strict;
    strict["_rels/.rels"] = rels("<Relationship Id=\"x\" Type=\"" + strictRel
                                 + "/officeDocument\" Target=\"xl/workbook.xml\"/>");
    // Elements carry the prefix x and the sheet id the prefix q, so names have to be matched by
    // namespace and not by prefix. The row and the cell have no reference, which puts the text in
    // A1.
    strict["xl/workbook.xml"] = Decl + "<x:workbook xmlns:x=\"" + strictMain + "\" xmlns:q=\""
        + strictRel + "\"><x:sheets><x:sheet name=\"严\" q:id=\"s\"/>" + "</x:sheets></x:workbook>";
    strict["xl/_rels/workbook.xml.rels"] =
        rels("<Relationship Id=\"s\" Type=\"" + strictRel + "/worksheet\" Target=\"s.xml\"/>");
    strict["xl/s.xml"] = Decl + "<x:worksheet xmlns:x=\"" + strictMain
        + "\"><x:sheetData><x:row><x:c t=\"inlineStr\"><x:is><x:t>一</x:t></x:is>"
          "</x:c></x:row></x:sheetData></x:worksheet>";
    QTest::newRow("strict namespaces") << strict << QStringLiteral("严");
}

void XlsxReaderTest::testFollowsPackage()
{
    QFETCH(Parts, parts);
    QFETCH(QString, sheetName);

    const auto sheet = readXlsx(zipOf(parts));
    QCOMPARE(sheet->name, sheetName);
    // The name comes from the workbook and the text from the sheet part, so checking both catches
    // a right name joined to the wrong part. The strict package has its own sheet name but holds
    // the same text as the first sheet.
    QCOMPARE(sheet->cell(0, 0).text.toString(),
             sheetName == QStringLiteral("二") ? QStringLiteral("二") : QStringLiteral("一"));
}

void XlsxReaderTest::testRejects_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // a part of the message

    const auto cells = [](const QByteArray &data, const QByteArray &sst = {}) {
        return zipOf(simpleBook(data, sst));
    };
    // The bytes begin with the signature of a zip entry, so looking at the start alone would not
    // refuse them.
    QTest::newRow("not a zip") << QByteArray("PK\x03\x04 not really")
                               << QStringLiteral("无法作为压缩包打开");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("无法作为压缩包打开");
    const QByteArray good = cells("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    // A zip keeps its directory at the end, so half the file has entries but no list of them.
    QTest::newRow("truncated zip")
        << good.left(good.size() / 2) << QStringLiteral("无法作为压缩包打开");
    QTest::newRow("zip without workbook")
        << zipOf({{"word/document.xml", "<w/>"}}) << QStringLiteral("找不到工作簿部件");

    Parts noSheet = simpleBook({});
    noSheet.erase("xl/worksheets/sheet1.xml");
    QTest::newRow("sheet part missing")
        << zipOf(noSheet) << QStringLiteral("缺少部件“/xl/worksheets/sheet1.xml”");
    QTest::newRow("encrypted part") << zipOf(simpleBook({}), "xl/worksheets/sheet1.xml")
                                    << QStringLiteral("“/xl/worksheets/sheet1.xml”已加密");
    Parts chart = simpleBook({});
    // The relationship still says worksheet; only the root element of the part shows that it is a
    // chart sheet.
    chart["xl/worksheets/sheet1.xml"] = Decl + "<chartsheet xmlns=\"" + MainNs + "\"/>";
    QTest::newRow("chart sheet active") << zipOf(chart) << QStringLiteral("不是数据工作表");
    Parts outside = simpleBook({});
    // From xl/, the first ".." reaches the package root and the second would go above it.
    outside["xl/_rels/workbook.xml.rels"] = rels(rel("rId1", "worksheet", "../../x.xml"));
    QTest::newRow("target outside the package") << zipOf(outside) << QStringLiteral("包外");

    QTest::newRow("shared string out of range")
        << cells("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>", "<si><t>a</t></si>")
        << QStringLiteral("单元格A1引用的共享字符串“1”不存在");
    // Beyond every integer type: compared before any conversion.
    QTest::newRow("shared string index 1e20")
        << cells("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1e20</v></c></row>", "<si><t>a</t></si>")
        << QStringLiteral("共享字符串“1e20”不存在");
    QTest::newRow("shared string index -1")
        << cells("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>-1</v></c></row>", "<si><t>a</t></si>")
        << QStringLiteral("共享字符串“-1”不存在");
    // Cut to an integer, 0.5 would become 0, which exists here, and the cell would silently get
    // the wrong text.
    QTest::newRow("shared string index 0.5")
        << cells("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0.5</v></c></row>", "<si><t>a</t></si>")
        << QStringLiteral("共享字符串“0.5”不存在");
    QTest::newRow("shared string without part")
        << cells("<row r=\"1\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>") << QStringLiteral("B2");
    QTest::newRow("lower-case reference")
        << cells("<row><c r=\"a1\"><v>1</v></c></row>") << QStringLiteral("“a1”无效");
    QTest::newRow("row 0") << cells("<row><c r=\"A0\"><v>1</v></c></row>")
                           << QStringLiteral("“A0”无效");
    QTest::newRow("column beyond XFD")
        << cells("<row><c r=\"XFE1\"><v>1</v></c></row>") << QStringLiteral("“XFE1”无效");
    QTest::newRow("row beyond 1048576")
        << cells("<row><c r=\"A1048577\"><v>1</v></c></row>") << QStringLiteral("“A1048577”无效");
    // Blanks are refused in a cell reference, although they are accepted around a row number or a
    // style index.
    QTest::newRow("reference with blanks")
        << cells("<row><c r=\" A1\"><v>1</v></c></row>") << QStringLiteral("无效");
    QTest::newRow("row number 0") << cells("<row r=\"0\"><c><v>1</v></c></row>")
                                  << QStringLiteral("行号“0”无效");
    QTest::newRow("row number beyond 1048576")
        << cells("<row r=\"1048577\"><c><v>1</v></c></row>") << QStringLiteral("行号“1048577”无效");
    QTest::newRow("row number that is none")
        << cells("<row r=\"1a\"><c><v>1</v></c></row>") << QStringLiteral("行号“1a”无效");
    // XFD is the last column, so the cell without a reference after it has nowhere to go. The
    // error comes from the derived position, not from a reference in the file.
    QTest::newRow("cell after XFD") << cells("<row><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>")
                                    << QStringLiteral("超出工作表范围");
    // The whole text must be a number. A conversion that stops at the first character it cannot
    // use would return 12 and lose the rest.
    QTest::newRow("number that is none") << cells("<row><c r=\"C3\"><v>12元</v></c></row>")
                                         << QStringLiteral("单元格C3的数值“12元”无效");
    QTest::newRow("infinite number")
        << cells("<row><c r=\"C3\"><v>inf</v></c></row>") << QStringLiteral("C3");
    QTest::newRow("bad boolean") << cells("<row><c r=\"A1\" t=\"b\"><v>2</v></c></row>")
                                 << QStringLiteral("逻辑值");
    QTest::newRow("bad ISO date") << cells("<row><c r=\"A1\" t=\"d\"><v>2026-02-30</v></c></row>")
                                  << QStringLiteral("日期“2026-02-30”无效");
    QTest::newRow("unknown type") << cells("<row><c r=\"A1\" t=\"zz\"><v>1</v></c></row>")
                                  << QStringLiteral("单元格A1的类型“zz”未知");
    QTest::newRow("ill-formed XML")
        << cells("<row><c r=\"A1\"><v>1</v></row>") << QStringLiteral("不是有效的XML");
    // The entity is declared but never used: the document type declaration is enough for the part
    // to be refused.
    QTest::newRow("entity declarations") << zipOf([&] {
        Parts p = simpleBook({});
        p["xl/worksheets/sheet1.xml"] = Decl + "<!DOCTYPE worksheet [<!ENTITY a \"aaaa\">]>"
            + "<worksheet xmlns=\"" + MainNs + "\"/>";
        return p;
    }()) << QStringLiteral("文档类型声明");
    // One level past the deepest nesting a part may have, in each kind of part: refused at the
    // first element too deep, whatever follows it.
    const QByteArray tooDeep = nested(64); // 65 levels with the part's root
    // Replaces one part of an otherwise readable book, so the error can only come from that part.
    const auto withPart = [](const QByteArray &name, const QByteArray &bytes) {
        Parts p = simpleBook("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
        p[name] = bytes;
        return zipOf(p);
    };
    QTest::newRow("sheet nested too deep")
        << withPart("xl/worksheets/sheet1.xml",
                    Decl + "<worksheet xmlns=\"" + MainNs + "\">" + tooDeep + "</worksheet>")
        << QStringLiteral("“/xl/worksheets/sheet1.xml”已损坏（元素嵌套超过64层）");
    // The part is also ill-formed, as none of its rows is closed, yet the nesting must be what is
    // reported. That holds only if depth is checked while reading and not once the end is reached.
    QTest::newRow("sheet nested too deep, unclosed")
        << withPart("xl/worksheets/sheet1.xml",
                    Decl + "<worksheet xmlns=\"" + MainNs + "\">"
                        + QByteArray("<row>").repeated(100000))
        << QStringLiteral("“/xl/worksheets/sheet1.xml”已损坏（元素嵌套超过64层）");
    // No cell uses a shared string, or a style in the next case, but the part is still read and
    // its nesting still counts.
    QTest::newRow("shared strings nested too deep")
        << zipOf(simpleBook("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", tooDeep))
        << QStringLiteral("“/xl/sharedStrings.xml”已损坏（元素嵌套超过64层）");
    QTest::newRow("styles nested too deep")
        << zipOf(simpleBook("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", {}, tooDeep))
        << QStringLiteral("“/xl/styles.xml”已损坏（元素嵌套超过64层）");
    QTest::newRow("workbook nested too deep")
        << zipOf(simpleBook("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", {}, {}, tooDeep))
        << QStringLiteral("“/xl/workbook.xml”已损坏（元素嵌套超过64层）");
    // The relationship wanted comes before the deep elements, so the error appears only if reading
    // goes on after it has been found.
    QTest::newRow("package relationships nested too deep")
        << withPart("_rels/.rels", rels(rel("rId1", "officeDocument", "xl/workbook.xml") + tooDeep))
        << QStringLiteral("“/_rels/.rels”已损坏（元素嵌套超过64层）");
    QTest::newRow("workbook relationships nested too deep")
        << withPart("xl/_rels/workbook.xml.rels",
                    rels(tooDeep + rel("rId1", "worksheet", "worksheets/sheet1.xml")))
        << QStringLiteral("“/xl/_rels/workbook.xml.rels”已损坏（元素嵌套超过64层）");
}

void XlsxReaderTest::testRejects()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    try {
        readXlsx(bytes);
        // Reached only when reading succeeds. Exceptions other than Error are not caught below, so
        // they do not pass as a proper refusal.
        QFAIL("no error");
    } catch (const Error &e) {
        // QVERIFY reports only the expression that failed, so the actual message is printed first
        // to show what differed.
        if (!e.message().contains(message))
            qWarning() << e.message();
        QVERIFY(e.message().contains(message));
    }
}

QTEST_GUILESS_MAIN(XlsxReaderTest)
#include "xlsx_reader_test.moc"
