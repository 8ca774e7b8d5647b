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

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kpxml;
using test::FixedClock;
using test::RecordingMessenger;

namespace {

// Keeps the status line; shows nothing else.
class StatusView final : public SilentImportView
{
public:
    void setStatusText(const QString &text) override { status = text; }
    QString status;
};

class RecordingExportView final : public ExportView
{
public:
    void setErrorLine(const QString &text) override { errorLine = text; }
    void setBuyerCaptionRed(bool red) override { captionRed = red; }
    void focusBuyerName() override { }
    void setCurrentCell(int, int) override { }

    QString errorLine;
    bool captionRed = false;
};

QString samplePath(const QString &suffix)
{
    return QStringLiteral(KPXML_SAMPLES_DIR "/销货清单样板.") + suffix;
}

ImportResult importSample(const QString &suffix, SalesList &list, RecordingMessenger &messenger)
{
    StatusView view;
    return runImport(samplePath(suffix), list, view, &messenger);
}

} // namespace

class SampleWorkbookTest : public QObject
{
    Q_OBJECT

private slots:
    void testImportShowsOnlyTheSummary_data();
    void testImportShowsOnlyTheSummary();
    void testExportPassesEveryCheck_data();
    void testExportPassesEveryCheck();
    void testRatesSampleExportsAtEachRowsRate_data();
    void testRatesSampleExportsAtEachRowsRate();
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
    for (int c = 0; c < ReadColumnCount; ++c)
        QCOMPARE(list.cell(c, 0), columnCaption(c));

    // Codes stored as text keep all 19 digits; numbers come out as their stored values.
    const QStringList codes = {QStringLiteral("1060201070000000000"),
                               QStringLiteral("1060201080000000000"),
                               QStringLiteral("1060201090000000000")};
    for (int r = 1; r <= 3; ++r) {
        QCOMPARE(list.cell(7, r), codes.at(r - 1));
        QCOMPARE(list.cell(9, r), QStringLiteral("0"));
        QCOMPARE(list.cell(10, r), QString());
        QCOMPARE(list.cell(6, r), QStringLiteral("0.17"));
    }
    QCOMPARE(list.cell(4, 2), QStringLiteral("23.4"));
    QCOMPARE(list.cell(5, 3), QStringLiteral("585"));

    QCOMPARE(messenger.shown.size(), 1);
    const RecordingMessenger::Shown &summary = messenger.shown.first();
    QCOMPARE(summary.title, QStringLiteral("导入提示"));
    QCOMPARE(summary.icon, MessageIcon::Information);
    QCOMPARE(summary.text,
             QStringLiteral("Excel数据导入完成！共计3行;\r不含税总金额为：3500.000元\r"
                            "含税总金额为：4095.000元\r请核对！"));
    QCOMPARE(view.status, QStringLiteral("已导入3行，总金额3500.000(不含税)/4095.000(含税)元"));
}

void SampleWorkbookTest::testExportPassesEveryCheck_data()
{
    testImportShowsOnlyTheSummary_data();
}

// The smallest limit item is chosen, so every row of the sample stays below any limit a user picks.
void SampleWorkbookTest::testExportPassesEveryCheck()
{
    QFETCH(QString, suffix);
    RecordingMessenger importMessages;
    SalesList list;
    const ImportResult imported = importSample(suffix, list, importMessages);
    QCOMPARE(imported.rowCount, 4);
    QCOMPARE(imported.colCount, 13);

    InvoiceHeader header;
    header.buyerName = QStringLiteral("甲公司");
    header.buyer.taxNumber = QStringLiteral("91110000000000000X");
    header.limitText = QStringLiteral("10000");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ExportSettings settings;
    settings.outputRoot = ProgramFolder(dir.path());
    RecordingMessenger messenger; // answers Yes: go on, then manual import
    RecordingExportView view;
    const ExportResult result = runExport(list, header, settings, FixedClock(), messenger, view);

    QVERIFY(result.completed);
    QCOMPARE(messenger.shown.size(), 3);
    QCOMPARE(messenger.shown.at(0).title, QStringLiteral("提示"));
    QCOMPARE(messenger.shown.at(1).title, QStringLiteral("数据保存路径选择"));
    QCOMPARE(messenger.shown.at(2).title, QStringLiteral("导出提示"));
    QVERIFY(view.errorLine.isEmpty());
    QVERIFY(!view.captionRed);

    QCOMPARE(result.files.size(), 1);
    QFile file(result.files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    for (const char *expected :
         {"<Spbm>1060201070000000000</Spbm>", "<Spbm>1060201080000000000</Spbm>",
          "<Spbm>1060201090000000000</Spbm>", "<Dj>100.000000000000000</Dj>",
          "<Je>2000.000000000000000</Je>", "<Dj>20.000000000000000</Dj>",
          "<Je>1000.000000000000000</Je>", "<Dj>5.000000000000000</Dj>",
          "<Je>500.000000000000000</Je>", "<Syyhzcbz>0</Syyhzcbz>"})
        QVERIFY2(xml.contains(expected), expected);
}

void SampleWorkbookTest::testRatesSampleExportsAtEachRowsRate_data()
{
    testImportShowsOnlyTheSummary_data();
}

// The pair priced at today's rates: every rate reads, and the whole list is one invoice under the
// smallest limit, each row at its own rate.
void SampleWorkbookTest::testRatesSampleExportsAtEachRowsRate()
{
    QFETCH(QString, suffix);
    SalesList list;
    StatusView importView;
    const ImportResult imported =
        runImport(QStringLiteral(KPXML_SAMPLES_DIR "/销货清单样板-按每行税率.") + suffix, list,
                  importView, nullptr, TaxMode::PerLineRates);
    QCOMPARE(imported.rowCount, 5);
    QCOMPARE(imported.unreadableRates, 0);
    QCOMPARE(imported.statusText,
             QStringLiteral("已导入4行，总金额9000.000(不含税)/9780.000(含税)元"));

    InvoiceHeader header;
    header.buyerName = QStringLiteral("甲公司");
    header.limitText = QStringLiteral("10000");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ExportSettings settings;
    settings.outputRoot = ProgramFolder(dir.path());
    settings.taxMode = TaxMode::PerLineRates;
    RecordingMessenger messenger;
    RecordingExportView view;
    const ExportResult result = runExport(list, header, settings, FixedClock(), messenger, view);

    QVERIFY(result.completed);
    QCOMPARE(messenger.shown.size(), 3);
    QVERIFY(messenger.shown.at(2).text.contains(QStringLiteral("总金额(不含税)为：9000.00000元")));
    QCOMPARE(result.files.size(), 1);
    QFile file(result.files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    for (const char *expected :
         {"<Dj>100.000000000000000</Dj>", "<Je>2000.000000000000000</Je>", "<Slv>0.13</Slv>",
          "<Dj>20.000000000000000</Dj>", "<Je>1000.000000000000000</Je>",
          "<Dj>500.000000000000000</Dj>", "<Slv>0.09</Slv>", "<Dj>5000.000000000000000</Dj>",
          "<Je>5000.000000000000000</Je>", "<Slv>0.06</Slv>", "<Spbm>3040201000000000000</Spbm>"})
        QVERIFY2(xml.contains(expected), expected);
}

QTEST_GUILESS_MAIN(SampleWorkbookTest)
#include "sample_workbook_test.moc"
