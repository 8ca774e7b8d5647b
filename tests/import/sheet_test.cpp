// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/sheet.h"

#include "model/error.h"

#include <QTest>

using namespace kpxml;

// Checks that cells can be added in whatever order a file gives them and read back by place. The
// tests add values or text to a Sheet, call finish() once the last cell is in, and only then read,
// either at random through cell() or downwards through a RowWalker, whose row() hands out a
// RowCursor for one row. Both ways must agree, also across storage blocks and while rows already
// walked are given back. Adding outside the sheet throws, while reading outside it gives an Empty
// cell.
class SheetTest : public QObject
{
    Q_OBJECT

private slots:
    void testCellName_data();
    void testCellName();
    void testCellsInAnyOrderLastOneWins();
    void testCellsAcrossBlocks_data();
    void testCellsAcrossBlocks();
    void testPlacesOutsideTheSheetAreRefused_data();
    void testPlacesOutsideTheSheetAreRefused();
};

void SheetTest::testCellName_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("name");

    QTest::newRow("A1") << 0 << 0 << "A1";
    // Rows and columns count from 0 but the name counts rows from 1: row 9, column 25 is Z10.
    QTest::newRow("Z") << 9 << 25 << "Z10";
    QTest::newRow("AA") << 0 << 26 << "AA1";
    QTest::newRow("AZ") << 0 << 51 << "AZ1";
    QTest::newRow("BA") << 0 << 52 << "BA1";
    // One and two letters cover 26 + 26 * 26 = 702 columns, so 701 is the last with two letters
    // and 702 the first with three.
    QTest::newRow("ZZ") << 0 << 701 << "ZZ1";
    QTest::newRow("AAA") << 0 << 702 << "AAA1";
    // Also pins the limits themselves: XFD is column 16384 counted from 1, so changing MaxRows or
    // MaxCols fails here.
    QTest::newRow("last") << Sheet::MaxRows - 1 << Sheet::MaxCols - 1 << "XFD1048576";
}

void SheetTest::testCellName()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, name);
    QCOMPARE(cellName(row, col), name);
}

void SheetTest::testCellsInAnyOrderLastOneWins()
{
    // Readers meet cells in file order, which need not be sheet order, and a file may repeat a place.
    Sheet sheet;
    const Sheet::TextRef a = sheet.addText(u"甲");
    // One stored text may serve several cells: this reference is used for two places below, and
    // its blanks must survive.
    const Sheet::TextRef b = sheet.addText(u" 乙 ");
    sheet.addValue(5, 3, CellKind::Number, 1.5);
    sheet.addText(0, 0, CellKind::Text, a);
    sheet.addValue(5, 1, CellKind::Boolean, 1);
    sheet.addValue(5, 3, CellKind::Number, 2.5); // replaces 1.5
    sheet.addText(2, 7, CellKind::Error, b);
    sheet.addValue(0, 0, CellKind::DateTime, 45000); // replaces 甲
    sheet.addText(1048575, 16383, CellKind::Text, b);
    sheet.finish();

    QCOMPARE(sheet.cell(0, 0).kind, CellKind::DateTime);
    QCOMPARE(sheet.cell(0, 0).number, 45000.0);
    QCOMPARE(sheet.cell(5, 3).number, 2.5);
    QCOMPARE(sheet.cell(5, 1).kind, CellKind::Boolean);
    QCOMPARE(sheet.cell(2, 7).kind, CellKind::Error);
    QCOMPARE(sheet.cell(2, 7).text.toString(), QStringLiteral(" 乙 "));
    QCOMPARE(sheet.cell(1048575, 16383).text.toString(), QStringLiteral(" 乙 "));
    // Column 2 lies between the stored columns 1 and 3 of the same row, so a lookup must match the
    // exact place and not the nearest cell.
    QCOMPARE(sheet.cell(5, 2).kind, CellKind::Empty);
    QCOMPARE(sheet.cell(4, 3).kind, CellKind::Empty);
    QCOMPARE(sheet.cell(-1, 0).kind, CellKind::Empty);
    QCOMPARE(sheet.cell(0, 1).kind, CellKind::Empty);

    // Walking the rows from the top finds the same cells.
    Sheet::RowWalker walker(sheet);
    QCOMPARE(walker.row(0).next(0).number, 45000.0);
    QCOMPARE(walker.row(1).next(0).kind, CellKind::Empty);
    Sheet::RowCursor row5 = walker.row(5);
    QCOMPARE(row5.next(1).kind, CellKind::Boolean);
    // Asking for a missing column must not use up the next stored cell, or column 3 would be lost
    // on the following line.
    QCOMPARE(row5.next(2).kind, CellKind::Empty);
    QCOMPARE(row5.next(3).number, 2.5);
    QCOMPARE(walker.row(1048575).next(16383).text.toString(), QStringLiteral(" 乙 "));
}

void SheetTest::testCellsAcrossBlocks_data()
{
    QTest::addColumn<bool>("inOrder");
    QTest::newRow("in order") << true;
    QTest::newRow("rows last first") << false;
}

void SheetTest::testCellsAcrossBlocks()
{
    // Cells are stored in blocks of 131,072; 40,000 rows of 10 fill three and start a fourth.
    QFETCH(bool, inOrder);
    constexpr int Rows = 40000, Cols = 10;
    Sheet sheet;
    for (int i = 0; i < Rows; ++i) {
        // Only the rows run backwards; within a row the columns still rise.
        const int r = inOrder ? i : Rows - 1 - i;
        for (int c = 0; c < Cols; ++c)
            sheet.addValue(r, c, CellKind::Number, r * 100.0 + c);
    }
    sheet.finish();
    // Indexes in sheet order on both sides of each block edge. Index 131072 is row 13107, column
    // 2, and must hold 1310702.
    for (const int at : {131071, 131072, 262143, 262144, 393215, 393216, Rows * Cols - 1}) {
        const int r = at / Cols, c = at % Cols;
        QCOMPARE(sheet.cell(r, c).number, r * 100.0 + c);
    }
    Sheet::RowWalker walker(sheet);
    // Steps of 997 rows make the walker pass over rows nobody asked for, about 9,970 cells at a
    // time.
    for (int r = 0; r < Rows; r += 997) {
        Sheet::RowCursor row = walker.row(r);
        for (int c = 0; c < Cols; ++c)
            QCOMPARE(row.next(c).number, r * 100.0 + c);
    }
    QCOMPARE(walker.row(Rows).next(0).kind, CellKind::Empty);

    // The import gives back the rows it has copied while it walks on: the rows from the one it
    // reads down stay whole, whichever block they start in.
    Sheet::RowWalker copier(sheet);
    for (int r = 0; r < Rows; ++r) {
        // Row r is read right after the release, so the block it starts in has to stay even when
        // earlier rows share it.
        if (r % 1000 == 0)
            sheet.releaseRowsAbove(r);
        Sheet::RowCursor row = copier.row(r);
        for (int c = 0; c < Cols; ++c)
            QCOMPARE(row.next(c).number, r * 100.0 + c);
    }
    sheet.releaseRowsAbove(Rows);
    QCOMPARE(sheet.cell(0, 0).kind, CellKind::Empty); // given back
    QCOMPARE(Sheet::RowWalker(sheet).row(0).next(0).kind, CellKind::Empty);
    // This row lies above Rows too, yet it is still readable after the release, unlike row 0.
    QCOMPARE(sheet.cell(Rows - 1, Cols - 1).number,
             (Rows - 1) * 100.0 + Cols - 1); // the last block
}

void SheetTest::testPlacesOutsideTheSheetAreRefused_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");

    QTest::newRow("negative row") << -1 << 0;
    QTest::newRow("negative column") << 0 << -1;
    // Rows count from 0, so MaxRows itself is the first row that is refused.
    QTest::newRow("row beyond") << Sheet::MaxRows << 0;
    QTest::newRow("column beyond") << 0 << Sheet::MaxCols;
}

void SheetTest::testPlacesOutsideTheSheetAreRefused()
{
    QFETCH(int, row);
    QFETCH(int, col);
    Sheet sheet;
    // The refusal comes from the add itself, without waiting for finish().
    QVERIFY_THROWS_EXCEPTION(Error, sheet.addValue(row, col, CellKind::Number, 1));
}

QTEST_GUILESS_MAIN(SheetTest)
#include "sheet_test.moc"
