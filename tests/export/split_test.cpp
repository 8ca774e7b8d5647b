// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/split.h"

#include "model/error.h"

#include <QLocale>
#include <QTest>

#include <vector>

using namespace kpxml;

// Checks the two steps that spread item rows over invoices. taxIncludedLimit turns the text of a
// limit without tax into the limit with tax, and splitInvoices fills invoices with rows in list
// order, opening the next one when a row would bring the total up to that limit. The result gives
// the invoice count, the rows on each invoice and their totals, which the table states side by
// side.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<int>)

class SplitTest : public QObject
{
    Q_OBJECT

private slots:
    void testLimit_data();
    void testLimit();
    void testFill_data();
    void testFill();
    void testRowAtLimitFitsNoInvoice();
};

void SplitTest::testLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("limit");
    // Each item of the limit list times 1.17 is exact after rounding to double.
    QTest::newRow("10000") << "10000" << 11700.0;
    QTest::newRow("100000") << "100000" << 117000.0;
    QTest::newRow("1000000") << "1000000" << 1170000.0;
    QTest::newRow("10000000") << "10000000" << 11700000.0;
    // The text is trimmed before it is read: 10000 times 1.17 is 11700 with or without the blanks.
    QTest::newRow("blanks around") << " 10000\t" << 11700.0;
}

void SplitTest::testLimit()
{
    QFETCH(QString, text);
    QFETCH(double, limit);
    QCOMPARE(taxIncludedLimit(text), limit);
}

void SplitTest::testFill_data()
{
    QTest::addColumn<std::vector<double>>("amounts");
    QTest::addColumn<double>("limit");
    QTest::addColumn<std::vector<int>>("rows");
    QTest::addColumn<std::vector<double>>("sums");

    using D = std::vector<double>;
    using I = std::vector<int>;
    // Limit item "10000": 11700 with tax.
    QTest::newRow("two rows, one invoice") << D{3000, 4000} << 11700.0 << I{2} << D{7000};
    QTest::newRow("just below the limit") << D{11699.99} << 11700.0 << I{1} << D{11699.99};
    QTest::newRow("third row opens invoice 2")
        << D{5000, 5000, 5000} << 11700.0 << I{2, 1} << D{10000, 5000};
    // A total must stay below the limit: 5850 + 5850 is exactly 11700, so the second row moves on.
    QTest::newRow("total equal to the limit")
        << D{5850, 5850} << 11700.0 << I{1, 1} << D{5850, 5850};
    // 4000 + 8000 is 12000, too much, so row 2 opens an invoice; 8000 + 3000 is 11000 and fits;
    // 9000 more would not.
    QTest::newRow("three invoices")
        << D{4000, 8000, 3000, 9000} << 11700.0 << I{1, 2, 1} << D{4000, 11000, 9000};
    // 5000 - 3000 + 9000 is 11000; the last 2000 would make 13000.
    QTest::newRow("negative amount lowers the total")
        << D{5000, -3000, 9000, 2000} << 11700.0 << I{3, 1} << D{11000, 2000};
    // The quotient total / limit + 1 would give 3 invoices and leave row 4 in none.
    QTest::newRow("four rows of 6000 need four invoices")
        << D{6000, 6000, 6000, 6000} << 11700.0 << I{1, 1, 1, 1} << D{6000, 6000, 6000, 6000};
    // A total of 0 or below would give no invoice at all; the rows must still be written.
    QTest::newRow("total zero or below still placed") << D{0, -50, 20} << 11700.0 << I{3} << D{-30};
    QTest::newRow("no item rows") << D{} << 11700.0 << I{} << D{};
}

void SplitTest::testFill()
{
    QFETCH(std::vector<double>, amounts);
    QFETCH(double, limit);
    QFETCH(std::vector<int>, rows);
    QFETCH(std::vector<double>, sums);

    const InvoiceSplit split = splitInvoices(amounts, limit);
    QCOMPARE(split.invoiceCount, static_cast<int>(rows.size()));
    QCOMPARE(split.rowsPerInvoice, rows);
    // The vectors are compared element by element with ==, so the totals must match exactly, with
    // no tolerance for rounding.
    QCOMPARE(split.totals, sums);
}

void SplitTest::testRowAtLimitFitsNoInvoice()
{
    // The first row fits, but 11700 reaches the limit even on an invoice of its own, so there is
    // no valid split and an Error is thrown.
    QVERIFY_THROWS_EXCEPTION(Error, splitInvoices({100, 11700}, 11700.0));
}

QTEST_GUILESS_MAIN(SplitTest)
#include "split_test.moc"
