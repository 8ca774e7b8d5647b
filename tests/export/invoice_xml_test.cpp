// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/invoice_xml.h"
#include "support/test_data.h"

#include "export_fixtures.h"
#include "model/error.h"
#include "model/invoice_header.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace kpxml;
using namespace kpxml::test;

namespace {

// Checks the invoice XML made from a sales list and a header, both as bytes in memory and as a
// file on disk. Many of the tests share one header, one five-row list and one page;
// invoiceDocument turns such input into bytes, which are compared with stored fixtures or read
// back by element name through leafTexts and valuesOf. writeInvoiceFile gets a temporary folder
// and a scripted clock, so that file names, day folders and what is left after a failure can be
// predicted. One test changes the default locale, which cleanup() sets back.
InvoiceHeader fixtureHeader()
{
    InvoiceHeader h;
    h.buyerName = QStringLiteral("  甲公司 ");
    h.buyer.taxNumber = QStringLiteral("91110000123456789X");
    h.buyer.bankAccount = QStringLiteral("工商银行 6222 0000");
    h.buyer.addressPhone = QStringLiteral("北京市海淀区 010-12345678\t");
    h.buyer.reviewer = QStringLiteral("李四");
    h.buyer.payee = QStringLiteral("王五");
    return h.trimmed(); // as the window and the command line hand it over
}

// Rows 2 to 4 make invoice 2 of 3; rows 1 and 5 must not appear in it.
SalesList fixtureList()
{
    // The awkward texts sit together in this row: a character beyond the Basic Multilingual Plane,
    // a control character, a bare CR, blanks around the quantity and negative figures. The second
    // cell is two literals because a hex escape takes in every hex digit that follows, and the b
    // would become part of it.
    QStringList row4{QStringLiteral("笑脸😀"),
                     QStringLiteral("a\x01"
                                    "b"),
                     QStringLiteral("行1\r行2"),
                     QStringLiteral(" 1 "),
                     QStringLiteral("-117"),
                     QStringLiteral("-117"),
                     QString(),
                     QStringLiteral("  ")};
    // Row 0 is the caption, so an index in this list is also the row number InvoicePage uses.
    // Cells go by position: 3 is the quantity, 4 the price, 5 the amount, 6 the tax rate, 7 the
    // commodity code. The rows differ in length on purpose of the fixture: 8, 10 and 13 cells on
    // the invoice.
    return makeList({
        captionRow(),
        itemRow(QStringLiteral("不属于本发票"), QStringLiteral("1")),
        {QStringLiteral("螺丝"), QStringLiteral("M6"), QStringLiteral("个"), QStringLiteral("2.50"),
         QStringLiteral("117"), QStringLiteral("5850"), QStringLiteral("17%"),
         QStringLiteral("1090"), QStringLiteral("A-01"), QStringLiteral("0")},
        {QStringLiteral("垫片&<>"), QStringLiteral("Φ8"), QStringLiteral("盒"),
         QStringLiteral("10"), QStringLiteral(" 100 "), QStringLiteral("11699.99"),
         QStringLiteral("0.17"), QStringLiteral("1234567890123456789"), QString(),
         QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("免税"), QStringLiteral("0")},
        row4,
        itemRow(QStringLiteral("也不属于本发票"), QStringLiteral("1")),
    });
}

// In order: the number of this invoice, how many invoices there are, its row count and its first
// row. Three rows from row 2 on are rows 2, 3 and 4.
constexpr InvoicePage FixturePage{2, 3, 3, 2};

// A file that cannot be opened gives the same result as an empty one, so a caller that expects
// content has to rule out empty bytes itself.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QDateTime at(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

} // namespace

class InvoiceXmlTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, also when a failed check left
    // the function early. The German locale of testCommaDecimalLocale therefore cannot change how
    // later tests read and write numbers.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void testLayoutsMatchFixture_data();
    void testLayoutsMatchFixture();
    void testEmptyInvoiceHasEmptySpxx();
    void testCommodityCodePadding_data();
    void testCommodityCodePadding();
    void testCharactersXmlCannotCarry_data();
    void testCharactersXmlCannotCarry();
    void testCommaDecimalLocale();
    void testAmountsAtEachRowsRate();
    void testPriceThatDoesNotParse();
    void testFolderAndFileName_data();
    void testFolderAndFileName();
    void testFailedSaveLeavesNoFile_data();
    void testFailedSaveLeavesNoFile();
};

void InvoiceXmlTest::testLayoutsMatchFixture_data()
{
    QTest::addColumn<bool>("indented");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("unindented") << false << "invoice_plain.xml";
    QTest::newRow("indented") << true << "invoice_indented.xml";
}

void InvoiceXmlTest::testLayoutsMatchFixture()
{
    QFETCH(bool, indented);
    QFETCH(QString, fixture);

    const QByteArray written =
        invoiceDocument(fixtureList(), fixtureHeader(), FixturePage, indented);
    const QByteArray expected = readFile(testData(QStringLiteral("export/") + fixture));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(written, expected);

    // What a reader gets back: the exact texts, nothing replaced by "?".
    const QStringList leaves = leafTexts(written);
    QCOMPARE(valuesOf(leaves, QStringLiteral("Gfmc")), QStringList{QStringLiteral("甲公司")});
    QCOMPARE(
        valuesOf(leaves, QStringLiteral("Spmc")),
        (QStringList{QStringLiteral("螺丝"), QStringLiteral("垫片&<>"), QStringLiteral("笑脸😀")}));
    // A parser would turn a bare CR into LF, so getting CR back shows that it was written as a
    // reference.
    QCOMPARE(valuesOf(leaves, QStringLiteral("Jldw")).last(), QStringLiteral("行1\r行2"));
    // Lines are numbered from 1 within the invoice, although they are rows 2 to 4 of the list.
    QCOMPARE(valuesOf(leaves, QStringLiteral("Xh")),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

void InvoiceXmlTest::testEmptyInvoiceHasEmptySpxx()
{
    for (bool indented : {false, true}) {
        // The row count is 0. The element around the lines must still be written, with its end tag
        // directly after its start tag in both layouts.
        const QByteArray written =
            invoiceDocument(fixtureList(), fixtureHeader(), InvoicePage{1, 1, 0, 1}, indented);
        QVERIFY2(written.contains("<Spxx></Spxx>"), written.constData());
        QVERIFY(!written.contains("<Sph>"));
    }
}

void InvoiceXmlTest::testCommodityCodePadding_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("spbm");
    QTest::newRow("empty") << ""
                           << "0000000000000000000";
    // Codes are filled up with zeros on the right to 19 characters: 7 characters get 12 zeros, 18
    // get one. Blanks around a code do not count towards its length, and a code of 21 characters
    // passes whole.
    QTest::newRow("7 characters") << "1010101"
                                  << "1010101000000000000";
    QTest::newRow("blanks around") << " 1010101 "
                                   << "1010101000000000000";
    QTest::newRow("18 characters") << "101010101010101010"
                                   << "1010101010101010100";
    QTest::newRow("19 characters") << "1010101010101010101"
                                   << "1010101010101010101";
    QTest::newRow("longer, not cut") << "101010101010101010123"
                                     << "101010101010101010123";
}

void InvoiceXmlTest::testCommodityCodePadding()
{
    QFETCH(QString, cell);
    QFETCH(QString, spbm);
    QStringList row = itemRow(QStringLiteral("螺丝"), QStringLiteral("117"));
    // itemRow fills cells 0 to 5. The null string stands in cell 6, the rate, so that the code
    // lands in cell 7.
    row << QString() << cell;
    const QByteArray written = invoiceDocument(makeList({captionRow(), row}), fixtureHeader(),
                                               InvoicePage{1, 1, 1, 1}, false);
    QCOMPARE(valuesOf(leafTexts(written), QStringLiteral("Spbm")), QStringList{spbm});
}

void InvoiceXmlTest::testCharactersXmlCannotCarry_data()
{
    QTest::addColumn<QString>("cell");
    // Each cell is checked as exact bytes in the file and as the text a parser returns. The two
    // differ where the file holds a reference: the unpaired surrogate is a reference to 65533 in
    // the bytes and U+FFFD when read back.
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("control characters dropped") << QStringLiteral("a\x01\x1f"
                                                                  "b\x0b")
                                                << QByteArray("<Spmc>ab</Spmc>") << "ab";
    QTest::newRow("noncharacter dropped") << QStringLiteral("a\uffff"
                                                            "b")
                                          << QByteArray("<Spmc>ab</Spmc>") << "ab";
    QTest::newRow("tab and line feed kept")
        << QStringLiteral("a\tb\nc") << QByteArray("<Spmc>a\tb\nc</Spmc>") << "a\tb\nc";
    QTest::newRow("unpaired surrogate marked")
        << QString(QChar(0xD83D)) + u'b' << QByteArray("<Spmc>&#65533;b</Spmc>")
        << "\ufffd"
           "b";
}

void InvoiceXmlTest::testCharactersXmlCannotCarry()
{
    QFETCH(QString, cell);
    QFETCH(QByteArray, written);
    QFETCH(QString, readBack);
    const SalesList list = makeList({captionRow(), itemRow(cell, QStringLiteral("1"))});
    const QByteArray bytes = invoiceDocument(list, fixtureHeader(), InvoicePage{1, 1, 1, 1}, false);
    QVERIFY2(bytes.contains(written), bytes.constData());
    QCOMPARE(valuesOf(leafTexts(bytes), QStringLiteral("Spmc")), QStringList{readBack});
}

void InvoiceXmlTest::testCommaDecimalLocale()
{
    // From here the comma is the decimal separator, both in the cells that are parsed and in the
    // figures that are written.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const SalesList list =
        makeList({captionRow(),
                  {QStringLiteral("螺丝"), QString(), QString(), QStringLiteral("2,50"),
                   QStringLiteral("117"), QStringLiteral("11699,99")}});
    const QStringList leaves =
        leafTexts(invoiceDocument(list, fixtureHeader(), InvoicePage{1, 1, 1, 1}, false));
    QCOMPARE(valuesOf(leaves, QStringLiteral("Dj")),
             QStringList{QStringLiteral("100,000000000000000")});
    // 11699,99 divided by 1.17 is 9999,99145299145312 at 18 significant digits; one more zero
    // fills it up to 15 decimals.
    QCOMPARE(valuesOf(leaves, QStringLiteral("Je")),
             QStringList{QStringLiteral("9999,991452991453120")});
    // The quantity goes through as text, so 2,50 keeps its final zero.
    QCOMPARE(valuesOf(leaves, QStringLiteral("Sl")), QStringList{QStringLiteral("2,50")});
}

void InvoiceXmlTest::testPriceThatDoesNotParse()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SalesList list = fixtureList();
    // setCell takes the column before the row, both counted from 0. Column 4, the price, is column
    // 5 in the message, which counts from 1, while row 3 stays 3 because the caption is row 0. The
    // cell ends in the letter O, and the message quotes it without the blanks around it.
    list.setCell(4, 3, QStringLiteral(" 8O "));
    const ScriptedClock clock({at(2017, 5, 23, 14, 5)});
    try {
        writeInvoiceFile(list, fixtureHeader(), FixturePage, dir.filePath(QStringLiteral("out")),
                         ExportMode::Manual, false, clock);
        QFAIL("no error");
    } catch (const ConversionError &e) {
        QCOMPARE(e.message(), QStringLiteral("第3行第5列（单价(含税)）：“8O”不是有效的数字"));
    }
    // The bad number must stop the export before it creates anything: not even the out folder may
    // exist.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void InvoiceXmlTest::testFolderAndFileName_data()
{
    QTest::addColumn<ExportMode>("mode");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("clockReads");
    // Manual mode reads the clock again for the day folder, so a file written across midnight
    // carries the earlier minute in its name and the later day as its folder.
    QTest::newRow("manual") << ExportMode::Manual
                            << "out/2017年05月24日/甲公司-201705232359第2页共3页.xml" << 2;
    // Batch import puts the file straight into the output folder. It needs no day, so the second
    // time of the script stays unread.
    QTest::newRow("batch import") << ExportMode::BatchImport
                                  << "out/甲公司-201705232359第2页共3页.xml" << 1;
}

void InvoiceXmlTest::testFolderAndFileName()
{
    QFETCH(ExportMode, mode);
    QFETCH(QString, expected);
    QFETCH(int, clockReads);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A file of the same name from an earlier export in the same minute is replaced.
    QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(expected)).path()));
    QFile old(dir.filePath(expected));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // The first reading, 23:59 on the 23rd, gives 201705232359 in the name; the second, midnight,
    // gives the folder of the 24th.
    const ScriptedClock clock({at(2017, 5, 23, 23, 59), at(2017, 5, 24, 0, 0)});
    const QString path = writeInvoiceFile(fixtureList(), fixtureHeader(), FixturePage,
                                          dir.filePath(QStringLiteral("out")), mode, false, clock);
    QCOMPARE(path, QDir::toNativeSeparators(dir.filePath(expected))); // as the clerk sees it
    QCOMPARE(clock.reads(), clockReads);
    // One file in the whole tree means that the old one was replaced, not joined by a second, and
    // that no temporary file stayed behind.
    QCOMPARE(filesUnder(dir.path()), QStringList{expected});
    QCOMPARE(readFile(path), invoiceDocument(fixtureList(), fixtureHeader(), FixturePage, false));
}

void InvoiceXmlTest::testFailedSaveLeavesNoFile_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<bool>("obstacleIsFolder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("plain file where the day folder must be")
        << "out/2017年05月23日" << false << "无法创建文件夹";
    // The folder has the very name the file gets at the scripted time, 14:05 on 23 May 2017. The
    // day folder is thus in place already, and the failure comes when the file itself is saved.
    QTest::newRow("folder where the file must be")
        << "out/2017年05月23日/甲公司-201705231405第2页共3页.xml" << true << "";
}

void InvoiceXmlTest::testFailedSaveLeavesNoFile()
{
    QFETCH(QString, obstacle);
    QFETCH(bool, obstacleIsFolder);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (obstacleIsFolder) {
        QVERIFY(QDir().mkpath(dir.filePath(obstacle)));
    } else {
        // Only the parent folder is made here; opening the file for writing then creates it, and
        // it is closed at the end of this block, before the export runs.
        QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(obstacle)).path()));
        QFile f(dir.filePath(obstacle));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Taken once the obstacle is in place, so that the comparison at the end shows only what the
    // failed export changed.
    const QStringList before = filesUnder(dir.path());

    const ScriptedClock clock({at(2017, 5, 23, 14, 5)});
    try {
        writeInvoiceFile(fixtureList(), fixtureHeader(), FixturePage,
                         dir.filePath(QStringLiteral("out")), ExportMode::Manual, false, clock);
        QFAIL("no error");
    } catch (const Error &e) {
        // The message must name the invoice file that was wanted, even when it was the folder
        // above it that could not be made.
        const QString file = QDir::toNativeSeparators(
            dir.filePath(QStringLiteral("out/2017年05月23日/甲公司-201705231405第2页共3页.xml")));
        QVERIFY2(e.message().contains(file), qUtf8Printable(e.message()));
        QVERIFY2(e.message().contains(reason), qUtf8Printable(e.message()));
    }
    QCOMPARE(filesUnder(dir.path()), before); // no temporary file left behind either
}

void InvoiceXmlTest::testAmountsAtEachRowsRate()
{
    // One invoice of mixed rates: every accepted rate once, every form of writing one once. The
    // figures are worked out by hand: amount / (1 + rate) at 80-bit precision, rounded to double,
    // 18 significant digits.
    struct Case
    {
        const char16_t *rate;
        const char16_t *price;
        const char16_t *amount;
        // Expected in the file: price / (1 + rate), amount / (1 + rate), and the rate as a decimal
        // fraction.
        const char16_t *dj;
        const char16_t *je;
        const char16_t *slv;
    };
    // In the first row 113 / 1.13 is 100 and 2260 / 1.13 is 2000. The rate comes out as a fraction
    // however it was typed: the blank in the second row makes no difference, .06 gains its leading
    // zero, and 10% gives 0.10. The two Chinese texts count as rate 0 and leave price and amount
    // undivided.
    static const Case cases[] = {
        {u"13%", u"113", u"2260", u"100.000000000000000", u"2000.000000000000000", u"0.13"},
        {u"13 %", u"100", u"11299.99", u"88.495575221238937", u"9999.991150442478100", u"0.13"},
        {u"0.09", u"109", u"100", u"100.000000000000000", u"91.743119266055047", u"0.09"},
        {u".06", u"6000", u"100", u"5660.377358490565710", u"94.339622641509436", u"0.06"},
        {u"5%", u"100", u"100", u"95.238095238095241", u"95.238095238095241", u"0.05"},
        {u"3%", u"100", u"100", u"97.087378640776706", u"97.087378640776706", u"0.03"},
        {u"1.5%", u"100", u"100", u"98.522167487684726", u"98.522167487684726", u"0.015"},
        {u"1%", u"100", u"100", u"99.009900990099013", u"99.009900990099013", u"0.01"},
        {u"0", u"100", u"100", u"100.000000000000000", u"100.000000000000000", u"0"},
        {u"0%", u"-100", u"-100", u"-100.000000000000000", u"-100.000000000000000", u"0"},
        {u"免税", u"100", u"100", u"100.000000000000000", u"100.000000000000000", u"0"},
        {u"不征税", u"100", u"100", u"100.000000000000000", u"100.000000000000000", u"0"},
        {u"17%", u"100", u"100", u"85.470085470085465", u"85.470085470085465", u"0.17"},
        {u"16%", u"100", u"100", u"86.206896551724142", u"86.206896551724142", u"0.16"},
        {u"11%", u"100", u"100", u"90.090090090090087", u"90.090090090090087", u"0.11"},
        {u"10%", u"100", u"100", u"90.909090909090907", u"90.909090909090907", u"0.10"},
    };
    QList<QStringList> rows{captionRow()};
    QStringList dj, je, slv;
    for (const Case &c : cases) {
        QStringList row = itemRow(QStringLiteral("货物"), QString::fromUtf16(c.amount));
        // Replaces the price itemRow put in cell 4. The rate is appended next and becomes cell 6
        // only because itemRow ends with the amount in cell 5.
        row[4] = QString::fromUtf16(c.price);
        row.append(QString::fromUtf16(c.rate));
        rows.append(row);
        dj.append(QString::fromUtf16(c.dj));
        je.append(QString::fromUtf16(c.je));
        slv.append(QString::fromUtf16(c.slv));
    }
    const SalesList list = makeList(rows);
    // One invoice from row 1, just below the caption, with the row count taken from the table, so
    // an added case is included without a change here.
    const InvoicePage page{1, 1, static_cast<int>(std::size(cases)), 1};
    const QStringList leaves =
        leafTexts(invoiceDocument(list, fixtureHeader(), page, false, TaxMode::PerLineRates));
    QCOMPARE(valuesOf(leaves, QStringLiteral("Dj")), dj);
    QCOMPARE(valuesOf(leaves, QStringLiteral("Je")), je);
    QCOMPARE(valuesOf(leaves, QStringLiteral("Slv")), slv);

    // The factor ignores column 6: its texts pass unchanged and every row is divided by 1.17.
    const QStringList byFactor = leafTexts(invoiceDocument(list, fixtureHeader(), page, false));
    QCOMPARE(valuesOf(byFactor, QStringLiteral("Slv")).first(), QStringLiteral("13%"));
    // Index 8 is the row with rate 0. With PerLineRates its amount stays 100; here it becomes 100
    // / 1.17.
    QCOMPARE(valuesOf(byFactor, QStringLiteral("Je")).at(8), QStringLiteral("85.470085470085465"));
}

QTEST_GUILESS_MAIN(InvoiceXmlTest)
#include "invoice_xml_test.moc"
