// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ooxml/cell_reference.h"

#include <QTest>

using namespace kpxml::ooxml;

// Pins down how references become zero-based rows and columns: single cells as a worksheet stores
// them, then ranges, lists of ranges, and ranges with a sheet name in front. The cell parser is
// the strict one, refusing the small letters and dollar signs that the range parser accepts. Where
// a test has a _data slot, Qt Test runs that first and then the test once per row, with a refusal
// written into the table as -1 or "-". No state is kept between tests.
class CellReferenceTest : public QObject
{
    Q_OBJECT

private slots:
    void testCellRef_data();
    void testCellRef();
    void testColumnLetters();
    void testRange_data();
    void testRange();
    void testRangeList();
    void testRangeReference_data();
    void testRangeReference();
};

// The r attribute as a worksheet stores it; row and column -1 for a refusal.
void CellReferenceTest::testCellRef_data()
{
    QTest::addColumn<QByteArray>("ref");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");

    QTest::newRow("first") << QByteArray("A1") << 0 << 0;
    // Letters count in base 26 with A as 1: AB is 1 * 26 + 2 = 28, hence index 27, and row 12 is
    // index 11.
    QTest::newRow("two letters") << QByteArray("AB12") << 11 << 27;
    // XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column. XFE1 and A1048577 below each go one
    // past a limit.
    QTest::newRow("last cell") << QByteArray("XFD1048576") << 1048575 << 16383;
    QTest::newRow("column past XFD") << QByteArray("XFE1") << -1 << -1;
    QTest::newRow("four letters") << QByteArray("AAAA1") << -1 << -1;
    QTest::newRow("row past the sheet") << QByteArray("A1048577") << -1 << -1;
    // Rows count from 1 in the text, so row 0 would come out as index -1.
    QTest::newRow("row 0") << QByteArray("A0") << -1 << -1;
    // Accepting this would give the cell A1 a second spelling.
    QTest::newRow("leading zero") << QByteArray("A01") << -1 << -1;
    QTest::newRow("small letters") << QByteArray("a1") << -1 << -1;
    QTest::newRow("dollars") << QByteArray("$A$1") << -1 << -1;
    QTest::newRow("no row") << QByteArray("A") << -1 << -1;
    QTest::newRow("no column") << QByteArray("1") << -1 << -1;
    QTest::newRow("blank after") << QByteArray("A1 ") << -1 << -1;
    QTest::newRow("empty") << QByteArray("") << -1 << -1;
}

void CellReferenceTest::testCellRef()
{
    QFETCH(QByteArray, ref);
    QFETCH(int, row);
    QFETCH(int, col);
    // The view borrows the bytes of ref, which lives until the slot returns.
    const auto place = parseCellRef(std::string_view(ref.constData(), std::size_t(ref.size())));
    QCOMPARE(place.has_value(), row >= 0);
    if (place) {
        QCOMPARE(place->row, row);
        QCOMPARE(place->col, col);
    }
}

void CellReferenceTest::testColumnLetters()
{
    QCOMPARE(columnLetters(0), QByteArray("A"));
    QCOMPARE(columnLetters(25), QByteArray("Z"));
    QCOMPARE(columnLetters(26), QByteArray("AA"));
    // ZZ is 26 * 26 + 26 = 702, hence index 701, so 702 is the first column with three letters.
    QCOMPARE(columnLetters(701), QByteArray("ZZ"));
    QCOMPARE(columnLetters(702), QByteArray("AAA"));
    QCOMPARE(columnLetters(MaxColumns - 1), QByteArray("XFD"));
    // Every column's letters read back as the same column.
    for (int col = 0; col < MaxColumns; ++col) {
        // A row number is appended because parseCellRef refuses letters alone.
        const QByteArray ref = columnLetters(col) + '1';
        const auto place = parseCellRef(std::string_view(ref.constData(), std::size_t(ref.size())));
        QVERIFY(place && place->col == col);
    }
}

// Ranges as drop-downs and formulas write them; "-" for a refusal.
void CellReferenceTest::testRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("range"); // firstRow,firstCol,lastRow,lastCol

    QTest::newRow("one cell") << QStringLiteral("B4") << QStringLiteral("3,1,3,1");
    QTest::newRow("absolute") << QStringLiteral("$A$1:$A$5") << QStringLiteral("0,0,4,0");
    QTest::newRow("small letters") << QStringLiteral("a1:c3") << QStringLiteral("0,0,2,2");
    QTest::newRow("corners reversed") << QStringLiteral("C3:A1") << QStringLiteral("0,0,2,2");
    // Rows and columns must be ordered separately: here rows 3 and 1 change places while columns A
    // and C stay.
    QTest::newRow("other corners") << QStringLiteral("A3:C1") << QStringLiteral("0,0,2,2");
    // U+FF21 is a capital letter in Unicode, so a general letter check would let it through; only
    // ASCII letters count.
    QTest::newRow("full-width letter") << QStringLiteral("Ａ1") << QStringLiteral("-");
    QTest::newRow("whole column") << QStringLiteral("A:A") << QStringLiteral("-");
    QTest::newRow("half a range") << QStringLiteral("A1:") << QStringLiteral("-");
    QTest::newRow("empty") << QString() << QStringLiteral("-");
}

void CellReferenceTest::testRange()
{
    QFETCH(QString, text);
    QFETCH(QString, range);
    const auto parsed = parseRange(text);
    QCOMPARE(parsed.has_value(), range != QStringLiteral("-"));
    if (parsed) {
        // Joining the four numbers lets one comparison cover them all and shows the whole range
        // when it fails.
        QCOMPARE(QStringLiteral("%1,%2,%3,%4")
                     .arg(parsed->firstRow)
                     .arg(parsed->firstCol)
                     .arg(parsed->lastRow)
                     .arg(parsed->lastCol),
                 range);
    }
}

void CellReferenceTest::testRangeList()
{
    // Blanks at the ends and repeated between items are skipped, and the unreadable item is
    // dropped without losing E4 after it.
    const auto ranges = parseRangeList(QStringLiteral("  D4:D1001 bad  E4 "));
    QCOMPARE(ranges.size(), std::size_t(2));
    // D4:D1001 covers row indexes 3 to 1000 of column 3, both ends included, so 1001 is the first
    // row outside.
    QVERIFY(ranges[0].contains(3, 3) && ranges[0].contains(1000, 3)
            && !ranges[0].contains(1001, 3));
    QVERIFY(ranges[1].contains(3, 4) && !ranges[1].contains(3, 3));
    QVERIFY(parseRangeList(QString()).empty());
}

// "-" for a refusal; otherwise the sheet named and the range's first corner.
void CellReferenceTest::testRangeReference_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("first");

    QTest::newRow("bare") << QStringLiteral("$A$1:$A$5") << QString() << QStringLiteral("0,0");
    // The leading blank and equals sign are dropped before the sheet name is taken.
    QTest::newRow("formula") << QStringLiteral(" =sfzjlx!$B$2:$B$9") << QStringLiteral("sfzjlx")
                             << QStringLiteral("1,1");
    QTest::newRow("quoted sheet") << QStringLiteral("'2-发票明细信息'!$C$1:$C$9")
                                  << QStringLiteral("2-发票明细信息") << QStringLiteral("0,2");
    // Inside a quoted name a doubled apostrophe stands for one.
    QTest::newRow("quote inside") << QStringLiteral("'Bob''s list'!A2")
                                  << QStringLiteral("Bob's list") << QStringLiteral("1,0");
    // The separator is the ! after the closing quote; splitting at the first one would cut the
    // name in two.
    QTest::newRow("! in the sheet name")
        << QStringLiteral("'a!b'!A1") << QStringLiteral("a!b") << QStringLiteral("0,0");
    // A ! with no name before it is refused, whereas a reference without any ! is accepted with an
    // empty sheet.
    QTest::newRow("empty sheet") << QStringLiteral("!A1") << QString() << QStringLiteral("-");
    QTest::newRow("empty quoted sheet")
        << QStringLiteral("''!A1") << QString() << QStringLiteral("-");
    // $A4 alone would be a valid range, but the whole text has to be a reference.
    QTest::newRow("a function") << QStringLiteral("INDIRECT($A4)") << QString()
                                << QStringLiteral("-");
    QTest::newRow("an inline list")
        << QStringLiteral("\"是,否\"") << QString() << QStringLiteral("-");
}

void CellReferenceTest::testRangeReference()
{
    QFETCH(QString, text);
    QFETCH(QString, sheet);
    QFETCH(QString, first);
    const auto reference = parseRangeReference(text);
    QCOMPARE(reference.has_value(), first != QStringLiteral("-"));
    if (reference) {
        QCOMPARE(reference->sheet, sheet);
        QCOMPARE(
            QStringLiteral("%1,%2").arg(reference->range.firstRow).arg(reference->range.firstCol),
            first);
    }
}

QTEST_APPLESS_MAIN(CellReferenceTest)
#include "cell_reference_test.moc"
