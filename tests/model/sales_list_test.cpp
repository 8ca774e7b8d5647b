// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/sales_list.h"

#include <QTest>

using namespace kpxml;

class SalesListTest : public QObject
{
    Q_OBJECT

private slots:
    void testCreatedEmpty()
    {
        SalesList list;
        QCOMPARE(list.colCount(), 30);
        QCOMPARE(list.rowCount(), 500);
        QVERIFY(!list.isPresent());
        QCOMPARE(list.cell(29, 499), QString());
    }

    // The rows are read once and kept, and read again after any change to a cell.
    void testItemRowsFollowTheCells()
    {
        SalesList list;
        list.resetTo(13, 3);
        list.setCell(Column::Amount, 1, u" 113 ");
        list.setCell(Column::TaxRate, 1, u"13%");
        list.setCell(Column::Amount, 2, u"abc");
        QCOMPARE(list.itemRows().size(), std::size_t(2));
        QCOMPARE(list.itemRows()[0].row, 1);
        QCOMPARE(list.itemRows()[0].amount.extended(), std::optional<Extended>(113));
        QCOMPARE(list.itemRows()[0].rate.rate, std::optional<TaxRate>(TaxRate{130}));
        QVERIFY(!list.itemRows()[1].amount.hasValue());
        QVERIFY(list.itemRows()[1].rate.empty);

        list.setCell(Column::Amount, 2, u"5");
        QCOMPARE(list.itemRows()[1].amount.extended(), std::optional<Extended>(5));
        list.setRowCount(2);
        QCOMPARE(list.itemRows().size(), std::size_t(1));
        list.clear();
        QVERIFY(!list.itemRows()[0].amount.hasValue());
    }

    // The import's figures stand in for its cells only until a cell changes: an amount mended
    // after the import is the one the export takes.
    void testImportedValuesGoWithAChange()
    {
        SalesList list;
        list.resetTo(13, 3);
        list.setCell(Column::Amount, 1, u"113");
        list.setCell(Column::Amount, 2, u"7");
        list.setCell(Column::TaxRate, 2, u"9%");
        LargeVector<Figure> amounts{readAmount(list, 1, u"."), readAmount(list, 2, u".")};
        LargeVector<RateCell> rates{readRate(list, 1, u"."), readRate(list, 2, u".")};
        list.setImportedValues(amounts, rates);
        QCOMPARE(list.itemRows()[0].amount.extended(), std::optional<Extended>(113));
        QCOMPARE(list.itemRows()[1].rate.rate, std::optional<TaxRate>(TaxRate{90}));

        list.setImportedValues(amounts, rates);
        list.setCell(Column::Amount, 1, u"114");
        QCOMPARE(list.itemRows()[0].amount.extended(), std::optional<Extended>(114));
        QCOMPARE(list.itemRows()[1].amount.extended(), std::optional<Extended>(7));
    }

    void testReadOutsideIsEmpty()
    {
        SalesList list;
        list.setCell(0, 0, u"名称");
        QCOMPARE(list.cell(-1, 0), QString());
        QCOMPARE(list.cell(30, 0), QString());
        QCOMPARE(list.cell(0, 500), QString());
        list.setCell(30, 0, u"ignored");
        QCOMPARE(list.cell(30, 0), QString());
    }

    // A cell of an earlier, larger list never shows through after a shrink and a regrowth.
    void testShrinkForgetsCells()
    {
        SalesList list;
        list.setCell(12, 3, u"旧");
        list.setCell(1, 1, u"keep");
        list.setRowCount(3);
        list.setColCount(10);
        QCOMPARE(list.cell(12, 3), QString());
        QCOMPARE(list.cell(1, 1), QStringLiteral("keep"));
        list.setRowCount(5);
        list.setColCount(13);
        QCOMPARE(list.cell(12, 3), QString());
        QCOMPARE(list.cell(1, 1), QStringLiteral("keep"));
    }

    void testPresence_data()
    {
        QTest::addColumn<QString>("a1");
        QTest::addColumn<bool>("present");
        QTest::newRow("caption") << QStringLiteral("名称") << true;
        QTest::newRow("blanks") << QStringLiteral("  \t") << false;
        QTest::newRow("ideographic space") << QStringLiteral("\u3000") << true;
        QTest::newRow("empty") << QString() << false;
    }
    void testPresence()
    {
        QFETCH(QString, a1);
        QFETCH(bool, present);
        SalesList list;
        list.setCell(0, 0, a1);
        QCOMPARE(list.isPresent(), present);
    }

    void testOverwriteAndClear()
    {
        SalesList list;
        list.setRowCount(2000);
        list.setColCount(13);
        for (int round = 0; round < 3; ++round)
            for (int r = 0; r < 2000; ++r)
                list.setCell(5, r, QString::number(r * 10 + round));
        QCOMPARE(list.cell(5, 1999), QStringLiteral("19992"));
        QCOMPARE(list.cell(5, 7), QStringLiteral("72"));
        list.setCell(5, 7, QString());
        QCOMPARE(list.cell(5, 7), QString());
        list.clear();
        QCOMPARE(list.rowCount(), 2000);
        QCOMPARE(list.cell(5, 1999), QString());
    }

    void testResetTo()
    {
        SalesList list;
        list.setCell(2, 3, u"旧");
        list.resetTo(13, 4);
        QCOMPARE(list.colCount(), 13);
        QCOMPARE(list.rowCount(), 4);
        QCOMPARE(list.cell(2, 3), QString());
        list.setCell(12, 3, u"新");
        QCOMPARE(list.cell(12, 3), QStringLiteral("新"));
    }

    void testSharedTextsSurviveCompaction()
    {
        // Cells share parts of one text; then enough overwrites to make the list compact its
        // texts. The shared cells keep their texts and the shared text is still kept once.
        SalesList list;
        list.resetTo(13, 2000);
        const QString shared = QStringLiteral("共享的长文本").repeated(1000);
        const std::uint32_t at = list.addSharedText(shared);
        for (int r = 0; r < 2000; ++r)
            list.setSharedCell(0, r, at, static_cast<std::uint32_t>(shared.size()));
        list.setSharedCell(1, 0, at + 3, 3);
        list.setSharedCell(2, 0, at,
                           static_cast<std::uint32_t>(shared.size()) + 1); // past the end: ignored
        for (int round = 0; round < 5; ++round)
            for (int r = 0; r < 2000; ++r)
                list.setCell(
                    5, r, QString(QString::number(r) + QStringLiteral("号").repeated(round + 1)));
        const std::size_t before = list.textChars();
        list.setColCount(12); // cuts nothing that lives, but lets the list win back the garbage
        QCOMPARE_LT(list.textChars(), before);
        QCOMPARE_LT(list.textChars(), shared.size() + std::size_t(2000 * 10));
        QCOMPARE(list.cell(0, 1999), shared);
        QCOMPARE(list.cell(1, 0), QStringLiteral("长文本"));
        QCOMPARE(list.cell(2, 0), QString());
        QCOMPARE(list.cell(5, 1234), QStringLiteral("1234号号号号号"));
    }

    void testSharesAStoreOfTexts()
    {
        // The import's path: the sheet's texts are shared, not copied, and the list's own texts
        // (numbers) go after them, through overwrites, compaction and the store's owner letting go.
        const QString words = QStringLiteral("名称型号单位").repeated(500);
        auto store =
            std::make_shared<LargeVector<char16_t>>(words.utf16(), words.utf16() + words.size());
        SalesList list;
        list.resetTo(13, 2000);
        const std::uint32_t at = list.shareTexts(store);
        const char16_t *const kept = store->data();
        store.reset();
        for (int r = 0; r < 2000; ++r)
            list.setSharedCell(0, r, at + 2, 2);
        list.setSharedCell(1, 0, at,
                           static_cast<std::uint32_t>(words.size()) + 1); // past the end: ignored
        for (int round = 0; round < 5; ++round)
            for (int r = 0; r < 2000; ++r)
                list.setCell(
                    5, r, QString(QString::number(r) + QStringLiteral("号").repeated(round + 1)));
        list.setColCount(12); // wins back the overwritten texts
        QCOMPARE_LT(list.textChars(), std::size_t(words.size()) + std::size_t(2000 * 10));
        QCOMPARE(list.cellView(0, 1999).utf16(), kept + 2); // the store itself, no copy of it
        QCOMPARE(list.cell(0, 1999), QStringLiteral("型号"));
        QCOMPARE(list.cell(1, 0), QString());
        QCOMPARE(list.cell(5, 1234), QStringLiteral("1234号号号号号"));

        // Into a list that already holds texts of its own, the store is copied after them.
        const auto other = std::make_shared<LargeVector<char16_t>>(3, u'乙');
        const std::uint32_t copied = list.shareTexts(other);
        list.setSharedCell(2, 7, copied, 3);
        QCOMPARE(list.cell(2, 7), QStringLiteral("乙乙乙"));
        QVERIFY(list.cellView(2, 7).utf16() != other->data());
        QCOMPARE(list.cell(0, 1999), QStringLiteral("型号"));

        list.resetTo(13, 2);
        QCOMPARE(list.textChars(), std::size_t(0));
        QCOMPARE(list.cell(0, 1), QString());
    }

    void testUntrimmedTexts()
    {
        SalesList list;
        list.setCell(3, 1, u" 12.50 ");
        QCOMPARE(list.cell(3, 1), QStringLiteral(" 12.50 "));
    }
};

QTEST_GUILESS_MAIN(SalesListTest)
#include "sales_list_test.moc"
