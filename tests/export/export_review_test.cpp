// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/export_checks.h"

#include "export_fixtures.h"
#include "model/invoice_header.h"

#include <QTest>

using namespace kpxml;
using namespace kpxml::test;

// Checks reviewExport directly, without writing files. The first test gives one list per table
// entry and expects either a split, described by rows and totals per invoice, or a single finding
// that takes the split's place. The second gives a list with many faults and expects the header's
// finding followed by one finding per failing row, in row order. Both rely on row 0 being the
// captions, so item rows count from 1.
Q_DECLARE_METATYPE(kpxml::TaxMode)

namespace {

// An item row with an amount and a rate; the unit price equals the amount.
QStringList rated(const QString &amount, const QString &rate, const QString &code = {})
{
    QStringList row = itemRow(QStringLiteral("货物"), amount);
    // The rate lands in column 6 and the code in column 7, the columns the expected findings name.
    row << rate << code;
    return row;
}

// Trimming turns a buyer name of one blank into an empty one, which the review reports as missing.
InvoiceHeader header(const QString &buyer = QStringLiteral("甲公司"))
{
    InvoiceHeader h;
    h.buyerName = buyer;
    h.limitText = QStringLiteral("10000");
    return h.trimmed(); // as the window and the command line hand it over
}

// Compares sums as text with five decimals, so rounding noise in the doubles cannot fail a test.
QStringList totals(const InvoiceSplit &split)
{
    QStringList out;
    for (const double sum : split.totals)
        out.append(format5(sum));
    return out;
}

// Names row 1, so entries that use it must have the oversized amount in their first item row.
const QString OverLimit1 =
    QStringLiteral("第1行的金额超过发票限额，请更改发票清单或调整发票限额！");

} // namespace

class ExportReviewTest : public QObject
{
    Q_OBJECT

private slots:
    void testSplitUnderEachMode_data();
    void testSplitUnderEachMode();
    void testEveryRowsFirstFinding();
};

// Each entry gives item rows only; the test adds the captions. An entry with a finding leaves the
// expected rows and totals empty, since they are not compared.
void ExportReviewTest::testSplitUnderEachMode_data()
{
    QTest::addColumn<TaxMode>("mode");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<int>>("invoiceRows");
    QTest::addColumn<QStringList>("invoiceTotals"); // "0.00000": without tax under per-line rates
    QTest::addColumn<QString>("finding");           // the message that stops the export instead

    const auto row = [](const char *name, TaxMode mode, const QList<QStringList> &rows,
                        const QList<int> &invoiceRows, const QStringList &sums,
                        const QString &finding = {}) {
        QTest::newRow(name) << mode << rows << invoiceRows << sums << finding;
    };
    const TaxMode rates = TaxMode::PerLineRates;
    const TaxMode factor = TaxMode::Factor;
    const auto r = [](const char *amount, const char *rate) {
        return rated(QString::fromUtf8(amount), QString::fromUtf8(rate));
    };

    // Limit 10000 without tax. Under per-line rates every amount without tax is compared with it.
    row("rates: 11300 at 13% is 10000 without tax", rates, {r("11300", "13%")}, {}, {}, OverLimit1);
    // 11299.99 / 1.13 = 9999.99115, just under the limit.
    row("rates: 11299.99 at 13%", rates, {r("11299.99", "13%")}, {1},
        {QStringLiteral("9999.99115")});
    // 5650 / 1.13 = 5000, and two of them reach 10000, so they are split. The rate may be written
    // as 13% or 0.13.
    row("rates: 5000 + 5000 reaches the limit", rates, {r("5650", "13%"), r("5650", "0.13")},
        {1, 1}, {QStringLiteral("5000.00000"), QStringLiteral("5000.00000")});
    // 免税 leaves the amount as it is, just like a rate of 0.
    row("rates: 5000 + 5000 at 0", rates, {r("5000", "0"), r("5000", "免税")}, {1, 1},
        {QStringLiteral("5000.00000"), QStringLiteral("5000.00000")});
    // Each row is divided by its own rate before adding: 3000 / 1.13 + 6000 / 1.06 = 2654.86726 +
    // 5660.37736.
    row("rates: mixed rates in one invoice", rates, {r("3000", "13%"), r("6000", "6%")}, {2},
        {QStringLiteral("8315.24462")});
    // No rows is not a fault: the split exists and has zero invoices.
    row("rates: no item rows", rates, {}, {}, {});

    // The same rows under the factor: tax-included amounts against 11700.
    row("factor: 11300", factor, {r("11300", "13%")}, {1}, {QStringLiteral("11300.00000")});
    // Under the factor the totals still include tax, so the amount comes back undivided.
    row("factor: 11299.99", factor, {r("11299.99", "13%")}, {1}, {QStringLiteral("11299.99000")});
    // 11300 is below 11700, so the rows that per-line rates keep apart share one invoice here.
    row("factor: 5650 + 5650", factor, {r("5650", "13%"), r("5650", "0.13")}, {2},
        {QStringLiteral("11300.00000")});
    row("factor: 5000 + 5000", factor, {r("5000", "0"), r("5000", "免税")}, {2},
        {QStringLiteral("10000.00000")});
    row("factor: 3000 + 6000", factor, {r("3000", "13%"), r("6000", "6%")}, {2},
        {QStringLiteral("9000.00000")});
    row("factor: 11700 is at the limit", factor, {r("11700", "17%")}, {}, {}, OverLimit1);
    // Neither an unreadable nor an empty rate gives a finding. The rows are split because 5850 +
    // 5850 is exactly 11700.
    row("factor: rate texts are not read", factor, {r("5850", "税率17"), r("5850", "")}, {1, 1},
        {QStringLiteral("5850.00000"), QStringLiteral("5850.00000")});
}

void ExportReviewTest::testSplitUnderEachMode()
{
    QFETCH(TaxMode, mode);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<int>, invoiceRows);
    QFETCH(QStringList, invoiceTotals);
    QFETCH(QString, finding);

    // Puts the captions in row 0, which makes the first table row row 1.
    rows.prepend(captionRow());
    const ExportReview review = reviewExport(makeList(rows), header(), mode);
    if (!finding.isEmpty()) {
        QCOMPARE(review.findings.size(), std::size_t(1));
        QCOMPARE(review.findings.front().text, finding);
        // A finding and a split exclude each other here.
        QVERIFY(!review.split);
        return;
    }
    QVERIFY(review.findings.empty());
    // Must hold before the split is dereferenced below.
    QVERIFY(review.split);
    const InvoiceSplit &split = *review.split;
    QCOMPARE(split.invoiceCount, static_cast<int>(invoiceRows.size()));
    QCOMPARE(QList<int>(split.rowsPerInvoice.begin(), split.rowsPerInvoice.end()), invoiceRows);
    QCOMPARE(totals(split), invoiceTotals);
}

void ExportReviewTest::testEveryRowsFirstFinding()
{
    // What a look before the export shows: the header's finding, then each failing row's first
    // failure, each with the export's own text and its cell; the rows that pass give none.
    QStringList flagged = rated(QStringLiteral("100"), QStringLiteral("13%"));
    // Pads the row to ten cells so that index 9, the policy flag, exists.
    while (flagged.size() < 10)
        flagged.append(QString());
    flagged[9] = QStringLiteral("2");
    const SalesList list = makeList({
        captionRow(),
        rated(QStringLiteral("100"), QStringLiteral("13.5%")),
        rated(QStringLiteral("100"), QStringLiteral("9%"), QStringLiteral("1060201070000000000")),
        rated(QStringLiteral("100"), QStringLiteral("6%"), QStringLiteral("1.0602010700000E+18")),
        rated(QStringLiteral("30000"), QString(), QStringLiteral("x")),
        rated(QStringLiteral("20000"), QStringLiteral("13%"), QStringLiteral("x")),
        rated(QStringLiteral("abc"), QStringLiteral("13%")),
        flagged,
    });
    // Row 4 lacks a rate and has a huge amount, yet only the rate is reported. Row 5 has 20000 /
    // 1.13 = 17699.12, and only the limit is reported. Both also carry the code "x", which gives
    // no finding of its own.
    const ExportReview review =
        reviewExport(list, header(QStringLiteral(" ")), TaxMode::PerLineRates);

    using Kind = ExportFinding::Kind;
    // Kind, row and column, with -1 for a finding that belongs to no cell. Row 2 is absent because
    // it passes.
    const QList<std::tuple<Kind, int, int>> expected{
        {Kind::BuyerNameMissing, -1, -1}, {Kind::BadTaxRate, 1, 6}, {Kind::BadCommodityCode, 3, 7},
        {Kind::BadTaxRate, 4, 6},         {Kind::OverLimit, 5, 5},  {Kind::NotANumber, 6, 5},
        {Kind::PolicyFlag, 7, 9}};
    QList<std::tuple<Kind, int, int>> actual;
    for (const ExportFinding &f : review.findings)
        actual.append({f.kind, f.row, f.col});
    // Comparing whole lists also fixes the order and rules out extra findings.
    QCOMPARE(actual, expected);
    QVERIFY(!review.split);

    // Index 0 is the buyer name, so row 1 comes at index 1.
    const ExportFinding &rate = review.findings[1];
    QCOMPARE(rate.text,
             QStringLiteral("第1行的税率“13.5%”不是有效的增值税税率，可用的税率：13%、9%、6%、5%"
                            "、3%、1.5%、1%、0 及 17%、16%、11%、10%"));
    QCOMPARE(rate.shown, ExportFinding::Shown::MessageBox);
    QVERIFY(rate.marksCell);
    // The kind is the same as for row 1, but an empty rate has its own wording.
    QCOMPARE(review.findings[3].text,
             QStringLiteral("第4行没有填写税率，可用的税率：13%、9%、6%、5%、3%、1.5%、1%、0 及 "
                            "17%、16%、11%、10%"));
    // The message counts columns from 1, so column index 5 reads as 第6列.
    QCOMPARE(review.findings[5].text,
             QStringLiteral("第6行第6列（金额(含税)）：“abc”不是有效的数字"));
    // Bad numbers are shown differently from a refused rate, which uses a message box.
    QCOMPARE(review.findings[5].shown, ExportFinding::Shown::ConversionError);
    // Unit prices are read only while writing: the abc row's price is its amount, so it fails there too.
    QCOMPARE(review.failuresWhileWriting.size(), std::size_t(1));
    // Kept apart from the findings, so row 6 still has only one entry there.
    QCOMPARE(review.failuresWhileWriting.front().text,
             QStringLiteral("第6行第5列（单价(含税)）：“abc”不是有效的数字"));
}

QTEST_GUILESS_MAIN(ExportReviewTest)
#include "export_review_test.moc"
