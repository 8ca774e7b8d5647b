// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The preview against the export itself: the invoices it shows are the files the export writes,
// and every cell it marks carries the message the export stops with.
#include "export/export_preview.h"

#include "export/export_command.h"
#include "export_fixtures.h"
#include "model/error.h"
#include "model/invoice_header.h"
#include "support/recording_messenger.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kpxml;
using namespace kpxml::test;

// Puts the same list through previewExport and through a real export into a temporary folder, then
// requires the two to agree. Item names carry their row numbers, so the names read back from the
// written files show which rows each invoice holds. For good lists the invoice count, row ranges
// and totals are compared; for a list with one altered cell, the text of the mark is compared with
// the message that stopped the run. The remaining tests check the preview alone against fixed
// texts and cells.
Q_DECLARE_METATYPE(kpxml::TaxMode)

namespace {

QString rowName(int row)
{
    return QStringLiteral("货物%1").arg(row);
}

// A list of item rows named 货物1, 货物2, ... with these amounts (and a rate of 13%).
SalesList listOf(const QStringList &amounts)
{
    // The captions take row 0, so the item at index i lands in row i + 1, the number its name
    // carries.
    QList<QStringList> rows{captionRow()};
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        QStringList row = itemRow(rowName(static_cast<int>(i + 1)), amounts[i]);
        row.append(QStringLiteral("13%"));
        rows.append(row);
    }
    return makeList(rows);
}

InvoiceHeader header(const QString &limit)
{
    InvoiceHeader h;
    h.buyerName = QStringLiteral("甲公司");
    h.limitText = limit;
    return h;
}

// A file that cannot be opened gives empty bytes; no names are then decoded from it and the
// comparison of names fails.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One whole export into a fresh folder, with the answers given.
struct Export
{
    // The whole run happens in the constructor. An Error is caught and kept as text, so a test can
    // compare a failed run as easily as a completed one.
    Export(const SalesList &list, const QString &limit, TaxMode mode,
           const QList<RecordingMessenger::Reply> &answers)
    {
        messenger.answers = answers;
        ExportSettings settings;
        settings.outputRoot = ProgramFolder(dir.path());
        settings.taxMode = mode;
        // With a single scripted time, every read of the clock gives the same moment.
        const ScriptedClock clock({QDateTime(QDate(2026, 12, 16), QTime(9, 30))});
        SilentExportView view;
        try {
            result = runExport(list, header(limit), settings, clock, messenger, view);
        } catch (const Error &error) {
            stoppedWith = error.message();
        }
    }
    // What stopped it: the message after the confirmation, or the error it ended with.
    QString stopMessage() const
    {
        // A caught error takes precedence over whatever was shown before it.
        if (!stoppedWith.isEmpty())
            return stoppedWith;
        // shown[0] is the confirmation, so the message that stops a run is shown[1]. This has
        // meaning only for a run that did not complete.
        return messenger.shown.size() > 1 ? messenger.shown[1].text : QString();
    }

    // Deleted together with this object, so the written files must be read while the Export is
    // still alive.
    QTemporaryDir dir;
    RecordingMessenger messenger;
    ExportResult result;
    // Stays empty unless runExport threw.
    QString stoppedWith;
};

} // namespace

// Qt Test runs the private slots as tests, except those ending in _data, which fill the table for
// the test of the same name.
class ExportPreviewTest : public QObject
{
    Q_OBJECT

private slots:
    void testInvoicesAreTheExportsFiles_data();
    void testInvoicesAreTheExportsFiles();
    void testInvoiceText();
    void testMarksCarryTheExportsMessage_data();
    void testMarksCarryTheExportsMessage();
    void testFaultsCountedByRow();
};

void ExportPreviewTest::testInvoicesAreTheExportsFiles_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<TaxMode>("mode");
    QTest::addColumn<QStringList>("amounts");

    const auto amounts = [](std::initializer_list<const char *> texts) {
        QStringList out;
        for (const char *t : texts)
            out.append(QString::fromLatin1(t));
        return out;
    };
    const QString limit = QStringLiteral("10000");
    // The worked examples of the split, and the fills that need more invoices than total / limit.
    QTest::newRow("3000 4000") << limit << TaxMode::Factor << amounts({"3000", "4000"});
    // One cent below the tax-included limit of 10000 * 1.17 = 11700, so it still fits.
    QTest::newRow("11699.99") << limit << TaxMode::Factor << amounts({"11699.99"});
    QTest::newRow("5000 x3") << limit << TaxMode::Factor << amounts({"5000", "5000", "5000"});
    // The sum is exactly 11700, and an invoice must stay below that, so this takes two invoices.
    QTest::newRow("5850 5850") << limit << TaxMode::Factor << amounts({"5850", "5850"});
    // 4000 + 8000 = 12000 is too much for one invoice, while 8000 + 3000 = 11000 fits; 9000 then
    // needs a third.
    QTest::newRow("4000 8000 3000 9000")
        << limit << TaxMode::Factor << amounts({"4000", "8000", "3000", "9000"});
    // The negative row makes room: the running sum goes 5000, 2000, 11000, and only the last 2000
    // would pass the limit with 13000.
    QTest::newRow("5000 -3000 9000 2000")
        << limit << TaxMode::Factor << amounts({"5000", "-3000", "9000", "2000"});
    // Any two rows make 12000, so four invoices are needed although 24000 / 11700 is only a little
    // over 2.
    QTest::newRow("6000 x4") << limit << TaxMode::Factor
                             << amounts({"6000", "6000", "6000", "6000"});
    QTest::newRow("total below 0") << limit << TaxMode::Factor << amounts({"-100", "50"});
    // The list still has its caption row, so the preview announces 0 invoices; a list without any
    // rows gives no summary at all.
    QTest::newRow("no item rows") << limit << TaxMode::Factor << QStringList();
    // 5650 / 1.13 = 5000 without tax, and two of them reach 10000, so each row gets its own
    // invoice.
    QTest::newRow("rates: 5650 x3")
        << limit << TaxMode::PerLineRates << amounts({"5650", "5650", "5650"});

    QStringList many;
    // The decimals are not padded: row 1 gives "101.1", row 50 gives "100.50". The amounts add up
    // to about 12.5 million, enough for more than ten invoices at this limit.
    for (int r = 1; r <= 100000; ++r)
        many.append(QStringLiteral("%1.%2").arg(100 + r % 50).arg(r % 100));
    QTest::newRow("100,000 rows") << QStringLiteral("1000000") << TaxMode::Factor << many;
}

void ExportPreviewTest::testInvoicesAreTheExportsFiles()
{
    QFETCH(QString, limit);
    QFETCH(TaxMode, mode);
    QFETCH(QStringList, amounts);

    const SalesList list = listOf(amounts);
    const ExportPreview preview = previewExport(list, header(limit), mode);
    const Export run(list, limit, mode, manualExport());
    QVERIFY2(run.result.completed, qPrintable(run.stopMessage()));
    QVERIFY(!preview.hasFaults());
    QCOMPARE(preview.summaryLine(),
             QStringLiteral("预计生成%1张发票").arg(run.result.files.size()));

    // Row by row: the invoice the preview gives it is the file that holds it.
    QCOMPARE(preview.invoices().size(), std::size_t(run.result.files.size()));
    // Carried across all invoices: each must start at the row where the one before it ended, so a
    // gap or an overlap fails here.
    int row = 1;
    for (std::size_t i = 0; i < preview.invoices().size(); ++i) {
        const ExportPreview::Invoice &invoice = preview.invoices()[i];
        QCOMPARE(invoice.firstRow, row);
        for (; row < invoice.firstRow + invoice.rowCount; ++row)
            QCOMPARE(preview.invoiceOfRow(row), static_cast<int>(i));
    }
    // The invoices together end exactly at the last item row.
    QCOMPARE(row, static_cast<int>(amounts.size()) + 1);
    // Row 0 holds the captions and belongs to no invoice; neither does the row after the last
    // item.
    QCOMPARE(preview.invoiceOfRow(0), -1);
    QCOMPARE(preview.invoiceOfRow(row), -1);
    // The summary is the last message a completed run shows.
    const QString summary = run.messenger.shown.last().text;
    for (qsizetype i = 0; i < run.result.files.size(); ++i) {
        const ExportPreview::Invoice &invoice = preview.invoices()[static_cast<std::size_t>(i)];
        QStringList names;
        for (int r = invoice.firstRow; r < invoice.firstRow + invoice.rowCount; ++r)
            names.append(rowName(r));
        // Since the names differ from row to row, this proves which rows the file holds as well as
        // their order.
        QCOMPARE(valuesOf(leafTexts(readFile(run.result.files[i])), QStringLiteral("Spmc")), names);
        // The total the preview gives is the one in the summary.
        const QString line = QStringLiteral("第%1份发票共%2条数据，总金额(不含税)为：%3元")
                                 .arg(i + 1)
                                 .arg(invoice.rowCount)
                                 .arg(format5(invoice.totalWithoutTax));
        // Both totals are compared as text with five decimals, so differences beyond those do not
        // matter.
        QVERIFY2(summary.contains(line), qPrintable(line));
    }
}

void ExportPreviewTest::testInvoiceText()
{
    const ExportPreview preview = previewExport(
        listOf({QStringLiteral("5000"), QStringLiteral("5000"), QStringLiteral("5000")}),
        header(QStringLiteral("10000")), TaxMode::Factor);
    // 5000 + 5000 stays below 11700 and a third 5000 would not. The total shown is 10000 / 1.17 =
    // 8547.00855.
    QCOMPARE(preview.invoiceText(0),
             QStringLiteral("第1张发票（第1行至第2行，不含税合计 8547.00855元）"));
    QCOMPARE(preview.invoiceText(1),
             QStringLiteral("第2张发票（第3行至第3行，不含税合计 4273.50427元）"));
    // An index past the last invoice gives an empty text.
    QCOMPARE(preview.invoiceText(2), QString());
}

void ExportPreviewTest::testMarksCarryTheExportsMessage_data()
{
    QTest::addColumn<TaxMode>("mode");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text"); // written into (col, row) of a list of two good rows
    QTest::addColumn<int>("invoices"); // the invoices still shown

    // By default no invoice is expected, because a finding made before writing begins leaves the
    // preview without a split.
    const auto row = [](const char *name, TaxMode mode, int col, int row, const char *text,
                        int invoices = 0) {
        QTest::newRow(name) << mode << col << row << QString::fromUtf8(text) << invoices;
    };
    const TaxMode factor = TaxMode::Factor;
    row("amount not a number", factor, Column::Amount, 2, "12,5");
    row("amount empty", factor, Column::Amount, 2, "");
    // Equal to 10000 * 1.17, which is already refused: the limit itself is not allowed.
    row("amount at the limit", factor, Column::Amount, 2, "11700");
    row("policy flag above 1", factor, Column::PolicyFlag, 2, "2");
    row("policy flag not an integer", factor, Column::PolicyFlag, 2, "是");
    row("zero rate flag above 3", factor, Column::ZeroRateFlag, 2, "4");
    row("zero rate flag not an integer", factor, Column::ZeroRateFlag, 1, "1.5");
    // Read only while the invoice is written: the invoices stay, the row is marked all the same.
    row("unit price not a number", factor, Column::Price, 2, "<b>x</b>", 1);
    row("rates: rate refused", TaxMode::PerLineRates, Column::TaxRate, 2, "13.5%");
    // An empty rate is a fault only under per-line rates; the factor does not read the rate texts.
    row("rates: rate missing", TaxMode::PerLineRates, Column::TaxRate, 1, "");
    row("rates: code with an exponent", TaxMode::PerLineRates, Column::Code, 2, "1.06020107E+18");
    // 11300 / 1.13 is exactly 10000 without tax, which counts as over the limit.
    row("rates: amount over the limit", TaxMode::PerLineRates, Column::Amount, 2, "11300");
    row("caption with full-width parentheses", factor, Column::Price, 0, "单价（含税）");
    row("caption missing", factor, Column::Model, 0, "");
    // Blanks around a caption are accepted, so this is the one entry whose export completes.
    row("caption with blanks passes", factor, Column::Name, 0, " 名称 ", 1);
}

void ExportPreviewTest::testMarksCarryTheExportsMessage()
{
    QFETCH(TaxMode, mode);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(int, invoices);

    SalesList list = listOf({QStringLiteral("100"), QStringLiteral("200")});
    // The rows from listOf end with the rate, so the list is given all the columns that are read
    // before a cell further right is set.
    list.setColCount(ReadColumnCount);
    list.setCell(col, row, text);
    const QString limit = QStringLiteral("10000");
    const ExportPreview preview = previewExport(list, header(limit), mode);
    // A list whose invoices stay goes on to the mode; any other stops after the confirmation.
    const Export run(list, limit, mode, invoices ? manualExport() : confirmedExport());

    QCOMPARE(preview.invoices().size(), std::size_t(invoices));
    // Only an entry without any fault gets here, and then the preview must have no mark either.
    if (run.result.completed) {
        QVERIFY(!preview.hasFaults());
        return;
    }
    // Null means the cell is not marked, so this is checked before the text is read.
    const ExportFinding *mark = preview.findingAt(col, row);
    QVERIFY(mark);
    QCOMPARE(mark->text, run.stopMessage());
    // A fault in row 0 is named as the header; other rows are named by their number.
    QCOMPARE(preview.summaryLine(),
             row == 0 ? QStringLiteral("有1行需要修改，第一处：表头")
                      : QStringLiteral("有1行需要修改，第一处：第%1行").arg(row));
    // A QPoint compares column and row in one step.
    QCOMPARE(QPoint(preview.firstFaultColumn(), preview.firstFaultRow()), QPoint(col, row));
    // Nothing else is marked.
    for (int r = 0; r < list.rowCount(); ++r)
        for (int c = 0; c < list.colCount(); ++c)
            QCOMPARE(preview.findingAt(c, r) != nullptr, c == col && r == row);
}

void ExportPreviewTest::testFaultsCountedByRow()
{
    // Row 2 fails twice (its amount and, read later, its price), rows 4 and 5 once: three rows;
    // each row only with the first check it fails, as the export would show it.
    QList<QStringList> rows{captionRow()};
    for (const char *amount : {"100", "20000", "100", "abc", "100"})
        rows.append(itemRow(QStringLiteral("货物"), QString::fromLatin1(amount)));
    // This row now has two marks, amount and price, but counts as one faulty row.
    rows[2][Column::Price] = QStringLiteral("x");
    // The flag columns lie beyond the cells itemRow fills, and indexing past the end of a QList is
    // not allowed, so the row is padded first.
    while (rows[5].size() <= Column::ZeroRateFlag)
        rows[5].append(QString());
    rows[5][Column::PolicyFlag] = QStringLiteral("9");
    rows[5][Column::ZeroRateFlag] = QStringLiteral("9");
    const ExportPreview preview =
        previewExport(makeList(rows), header(QStringLiteral("10000")), TaxMode::Factor);

    QCOMPARE(preview.faultyRowCount(), 3);
    QCOMPARE(preview.summaryLine(), QStringLiteral("有3行需要修改，第一处：第2行"));
    QVERIFY(preview.findingAt(Column::Price, 2));
    QCOMPARE(preview.findingAt(Column::Amount, 2)->kind, ExportFinding::Kind::OverLimit);
    QCOMPARE(preview.findingAt(Column::Amount, 4)->kind, ExportFinding::Kind::NotANumber);
    QVERIFY(preview.findingAt(Column::PolicyFlag, 5));
    // Both flags of row 5 are bad, but checking a row ends at its first failure, so the second
    // flag stays unmarked.
    QVERIFY(!preview.findingAt(Column::ZeroRateFlag, 5));
    QVERIFY(preview.invoices().empty());

    // Nothing imported: nothing to show. A blank buyer name is not the grid's business.
    InvoiceHeader noBuyer = header(QStringLiteral("10000"));
    noBuyer.buyerName = QStringLiteral(" ");
    // Without even a caption row the summary is empty rather than a count of 0.
    QCOMPARE(previewExport(SalesList(), noBuyer, TaxMode::Factor).summaryLine(), QString());
    QCOMPARE(previewExport(listOf({QStringLiteral("1")}), noBuyer, TaxMode::Factor).summaryLine(),
             QStringLiteral("预计生成1张发票"));
}

// Supplies main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(ExportPreviewTest)
#include "export_preview_test.moc"
