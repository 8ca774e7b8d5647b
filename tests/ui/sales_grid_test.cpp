// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sales_grid.h"

#include "model/sales_list.h"
#include "support/sales_lists.h"
#include "widget_test_main.h"

#include <QHeaderView>

using namespace kpxml;

// Checks how a SalesGrid presents the SalesList it is built on, both through its Qt model and
// through its own current-cell calls. The two count rows differently: list row 0 is the header, so
// list row r is model row r - 1. Changes to the list are bracketed by beginListReset and
// endListReset.
class SalesGridTest : public QObject
{
    Q_OBJECT

private slots:
    void testListAddressing();
    void testCurrentCell_data();
    void testCurrentCell();
    void testLargeListEndsOnItsLastRow();
};

void SalesGridTest::testListAddressing()
{
    // The middle row gives only one text, yet the model must still report two columns.
    SalesList list = test::makeList({{QStringLiteral("名称"), QStringLiteral(" 型号 ")},
                                     {QStringLiteral("甲")},
                                     {QString(), QStringLiteral(" 乙 ")}});
    SalesGrid grid(list);
    grid.beginListReset();
    grid.endListReset();

    const QAbstractItemModel *model = grid.model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->columnCount(), 2);
    // Row 0 is the fixed header row; texts are shown as held, untrimmed.
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral(" 型号 "));
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("甲"));
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral(" 乙 "));
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(grid.selectionMode(), QAbstractItemView::ContiguousSelection);
    QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);

    // A header row alone shows no item row; the list shrinking hides what was there.
    grid.beginListReset();
    // The grid is not handed the list again, so the counts below hold only if it reads this same
    // object after the reset.
    list.setRowCount(1);
    grid.endListReset();
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("名称"));
}

void SalesGridTest::testCurrentCell_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    // The point holds column as x and row as y, in list coordinates; (-1, -1) means no current
    // cell.
    QTest::addColumn<QPoint>("current");
    QTest::newRow("item row") << 5 << 7 << QPoint(5, 7);
    QTest::newRow("first item row") << 0 << 1 << QPoint(0, 1);
    QTest::newRow("header row cannot be current") << 5 << 0 << QPoint(-1, -1);
    // With 500 rows the last valid list row is 499.
    QTest::newRow("beyond the list") << 5 << 500 << QPoint(-1, -1);
}

void SalesGridTest::testCurrentCell()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QPoint, current);
    SalesList list; // 30 x 500
    SalesGrid grid(list);
    grid.setCurrentCell(col, row);
    QCOMPARE(grid.currentCell(), current);
}

void SalesGridTest::testLargeListEndsOnItsLastRow()
{
    SalesList list;
    list.setRowCount(100001);
    list.setColCount(13);
    list.setCell(0, 100000, u"最后一行");
    SalesGrid grid(list);
    grid.resize(984, 404);
    grid.beginListReset();
    grid.endListReset();
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // List row 100000 is model row 99999, the one whose height is checked below.
    grid.setCurrentCell(0, 100000);
    // Going from index to rectangle to point and back makes the pixel geometry itself find the
    // last row, about 2,000,000 pixels down at 20 per row.
    const QModelIndex shown = grid.indexAt(grid.visualRect(grid.currentIndex()).center());
    QCOMPARE(shown.data().toString(), QStringLiteral("最后一行"));
    QCOMPARE(grid.rowHeight(99999), 20);
}

KPXML_WIDGET_TEST_MAIN(SalesGridTest)
#include "sales_grid_test.moc"
