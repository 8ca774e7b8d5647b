// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The sample workbooks ship beside the program and the format message sends users to them, so
// each must import and export cleanly: the only message besides the export's own questions and
// summary is the import summary, and the 19-digit codes keep every digit.
#include "export/export_command.h"
#include "import/import_command.h"
#include "model/clock.h"
#include "model/invoice_header.h"
#include "model/sales_columns.h"
#include "model/sales_list.h"
#include "support/fixed_clock.h"
#include "support/recording_messenger.h"
#include "support/test_data.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kpxml;
using test::FixedClock;
using test::RecordingMessenger;
using test::sampleWorkbook;

namespace {

// Keeps the status line; shows nothing else.
class StatusView final : public SilentImportView
{
public:
    // Each call overwrites the last, so after an import the summary is what remains.
    void setStatusText(const QString &text) override { status = text; }
    QString status;
};

class RecordingExportView final : public ExportView
{
public:
    // Keeps the problem text and the buyer name mark so that a test can show neither was raised.
    // Requests to point at a cell are ignored.
    void showProblem(const QString &text) override { errorLine = text; }
    void markBuyerNameMissing(bool missing) override { captionRed = missing; }
    void pointAtCell(int, int) override { }

    QString errorLine;
    bool captionRed = false;
};

QString samplePath(const QString &suffix)
{
    return sampleWorkbook(QStringLiteral("销货清单样板.") + suffix);
}

} // namespace

// Takes the sample workbooks through import and export. The import test checks the cells and the
// single summary box; the export test goes on to write an invoice file and searches its XML. Both
// run for xlsx and xls with the same expected values, so the two formats must give identical
// results.
class SampleWorkbookTest : public QObject
{
    Q_OBJECT

private slots:
    void testImportShowsOnlyTheSummary_data();
    void testImportShowsOnlyTheSummary();
    void testSampleExports_data();
    void testSampleExports();
};

void SampleWorkbookTest::testImportShowsOnlyTheSummary_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
    QTest::newRow("xls") << QStringLiteral("xls");
}

void SampleWorkbookTest::testImportShowsOnlyTheSummary()
{
    QFETCH(QString, suffix);
    RecordingMessenger messenger;
    SalesList list;
    StatusView view;
    const ImportResult result = runImport(samplePath(suffix), list, view, &messenger);

    QCOMPARE(result.rowCount, 4);
    QCOMPARE(result.colCount, 13);
    // The header row must match the program's own captions column by column, so a renamed or moved
    // caption in a sample is caught here.
    for (int c = 0; c < ReadColumnCount; ++c)
        QCOMPARE(list.cell(c, 0), columnCaption(c));

    // Codes stored as text keep all 19 digits; numbers come out as their stored values.
    const QStringList codes = {QStringLiteral("1060201070000000000"),
                               QStringLiteral("1060201080000000000"),
                               QStringLiteral("1060201090000000000")};
    // Row 0 is the header, so items start at row 1 and their codes at index 0.
    for (int r = 1; r <= 3; ++r) {
        QCOMPARE(list.cell(7, r), codes.at(r - 1));
        QCOMPARE(list.cell(9, r), QStringLiteral("0"));
        // A cell left blank in the sample becomes empty text and does not disturb the import.
        QCOMPARE(list.cell(10, r), QString());
        QCOMPARE(list.cell(6, r), QStringLiteral("0.17"));
    }
    QCOMPARE(list.cell(4, 2), QStringLiteral("23.4"));
    QCOMPARE(list.cell(5, 3), QStringLiteral("585"));

    // Exactly one box, the summary. A further box, even a harmless notice, fails the test.
    QCOMPARE(messenger.shown.size(), 1);
    const RecordingMessenger::Shown &summary = messenger.shown.first();
    QCOMPARE(summary.title, QStringLiteral("导入提示"));
    QCOMPARE(summary.icon, MessageIcon::Information);
    QCOMPARE(summary.text,
             QStringLiteral("Excel数据导入完成！共计3行;\r不含税总金额为：3500.000元\r"
                            "含税总金额为：4095.000元\r请核对！"));
    // 4095 / 1.17 = 3500. The status line and the box must show the same pair of totals.
    QCOMPARE(view.status, QStringLiteral("已导入3行，总金额3500.000(不含税)/4095.000(含税)元"));
}

// Row counts include the header. The fragments are pieces of XML that must appear somewhere in the
// exported file; neither their order nor how often they occur is checked.
void SampleWorkbookTest::testSampleExports_data()
{
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<TaxMode>("taxMode");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("fragments");

    // The sample at the old rate, taken by the factor: the 19-digit codes keep every digit.
    const QStringList factorFragments = {QStringLiteral("<Spbm>1060201070000000000</Spbm>"),
                                         QStringLiteral("<Spbm>1060201080000000000</Spbm>"),
                                         QStringLiteral("<Spbm>1060201090000000000</Spbm>"),
                                         QStringLiteral("<Dj>100.000000000000000</Dj>"),
                                         QStringLiteral("<Je>2000.000000000000000</Je>"),
                                         QStringLiteral("<Dj>20.000000000000000</Dj>"),
                                         QStringLiteral("<Je>1000.000000000000000</Je>"),
                                         QStringLiteral("<Dj>5.000000000000000</Dj>"),
                                         QStringLiteral("<Je>500.000000000000000</Je>"),
                                         QStringLiteral("<Syyhzcbz>0</Syyhzcbz>")};
    // The pair priced at today's rates: every rate reads, each row at its own rate.
    const QStringList rateFragments = {QStringLiteral("<Dj>100.000000000000000</Dj>"),
                                       QStringLiteral("<Je>2000.000000000000000</Je>"),
                                       QStringLiteral("<Slv>0.13</Slv>"),
                                       QStringLiteral("<Dj>20.000000000000000</Dj>"),
                                       QStringLiteral("<Je>1000.000000000000000</Je>"),
                                       QStringLiteral("<Dj>500.000000000000000</Dj>"),
                                       QStringLiteral("<Slv>0.09</Slv>"),
                                       QStringLiteral("<Dj>5000.000000000000000</Dj>"),
                                       QStringLiteral("<Je>5000.000000000000000</Je>"),
                                       QStringLiteral("<Slv>0.06</Slv>"),
                                       QStringLiteral("<Spbm>3040201000000000000</Spbm>")};

    // Two formats times two tax modes give four rows. In factor mode the net amounts 2000 + 1000 +
    // 500 make 3500, and 3500 * 1.17 = 4095. With rates per line the net total is 9000, and the
    // tax of 780 fits 3000 at 13 %, 1000 at 9 % and 5000 at 6 %: 390 + 90 + 300.
    for (const QString &suffix : {QStringLiteral("xlsx"), QStringLiteral("xls")}) {
        QTest::addRow("factor %s", qPrintable(suffix))
            << QStringLiteral("销货清单样板.") + suffix << TaxMode::Factor << 4
            << QStringLiteral("已导入3行，总金额3500.000(不含税)/4095.000(含税)元")
            << QStringLiteral("总金额(不含税)为：3500.00000元") << factorFragments;
        QTest::addRow("per-line rates %s", qPrintable(suffix))
            << QStringLiteral("销货清单样板-按每行税率.") + suffix << TaxMode::PerLineRates << 5
            << QStringLiteral("已导入4行，总金额9000.000(不含税)/9780.000(含税)元")
            << QStringLiteral("总金额(不含税)为：9000.00000元") << rateFragments;
    }
}

// Under the smallest limit item, so that every row stays below any limit a user picks, each sample
// is one invoice that passes every check: the export asks its two questions and shows its summary,
// and nothing else.
void SampleWorkbookTest::testSampleExports()
{
    QFETCH(QString, workbook);
    QFETCH(TaxMode, taxMode);
    QFETCH(int, rowCount);
    QFETCH(QString, status);
    QFETCH(QString, total);
    QFETCH(QStringList, fragments);

    SalesList list;
    StatusView importView;
    // Imports without a messenger, so the boxes counted further down come from the export alone.
    const ImportResult imported =
        runImport(sampleWorkbook(workbook), list, importView, nullptr, taxMode);
    QCOMPARE(imported.rowCount, rowCount);
    QCOMPARE(imported.colCount, 13);
    QCOMPARE(imported.unreadableRates, 0);
    QCOMPARE(imported.statusText, status);

    InvoiceHeader header;
    header.buyerName = QStringLiteral("甲公司");
    header.buyer.taxNumber = QStringLiteral("91110000000000000X");
    // The totals of both samples, at most 9780 with tax, stay below 10000, so nothing forces a
    // split into several invoices.
    header.limitText = QStringLiteral("10000");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ExportSettings settings;
    // Output goes to a temporary folder that is deleted with the dir object, which therefore has
    // to outlive the reading of the file below.
    settings.outputRoot = ProgramFolder(dir.path());
    // The export has its own tax mode setting; it must equal the one used for the import, or the
    // exported total would not match the imported one.
    settings.taxMode = taxMode;
    RecordingMessenger messenger;
    // The answers to the export's questions are set before it runs, as nobody is there to click.
    messenger.answers = test::manualExport();
    RecordingExportView view;
    const ExportResult result = runExport(list, header, settings, FixedClock(), messenger, view);

    QVERIFY(result.completed);
    // Two questions and then the summary, in this order. A warning about any row would raise the
    // count and fail here.
    QCOMPARE(messenger.shown.size(), 3);
    QCOMPARE(messenger.shown.at(0).title, QStringLiteral("提示"));
    QCOMPARE(messenger.shown.at(1).title, QStringLiteral("数据保存路径选择"));
    QCOMPARE(messenger.shown.at(2).title, QStringLiteral("导出提示"));
    QVERIFY2(messenger.shown.at(2).text.contains(total), qPrintable(messenger.shown.at(2).text));
    QVERIFY(view.errorLine.isEmpty());
    QVERIFY(!view.captionRed);

    // A single file is expected; it is read whole and searched as bytes, so the fragments are
    // converted to UTF-8 first.
    QCOMPARE(result.files.size(), 1);
    QFile file(result.files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    for (const QString &expected : fragments)
        QVERIFY2(xml.contains(expected.toUtf8()), qPrintable(expected));
}

QTEST_GUILESS_MAIN(SampleWorkbookTest)
#include "sample_workbook_test.moc"
