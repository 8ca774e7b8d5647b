// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/import_command.h"
#include "support/test_data.h"

#include "import/sheet.h"
#include "model/error.h"
#include "model/sales_list.h"
#include "support/recording_messenger.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace kpxml;
using kpxml::test::RecordingMessenger;
using kpxml::test::testData;

namespace {

// Records what the import did to the window.
class RecordingView final : public ImportView
{
public:
    QStringList statuses;
    int widthCalls = 0; // allColumnsImported
    // Starts at -1 so that a call of showProgress(0), as for an empty sheet, can be told from no
    // call at all.
    int progressMaximum = -1;
    int progressPosition = 0;
    bool progressVisible = false;
    int resets = 0;
    // True between listAboutToBeReset and listReset; a test that finds it still set has caught a
    // reset that was never finished.
    bool inReset = false;
    int lastRowCopied = -1;

    void setStatusText(const QString &text) override { statuses.append(text); }
    void listAboutToBeReset() override { inReset = true; }
    void listReset() override
    {
        // A failed check here returns from this method only. Qt Test records the failure, but the
        // import and the calling test run on.
        QVERIFY(inReset);
        inReset = false;
        ++resets;
    }
    // Both row numbers are inclusive, so a single row arrives with the two equal. Only the highest
    // row is kept, which is enough to show that copying got to the last one.
    void rowsCopied(int firstRow, int lastRow) override
    {
        QVERIFY(firstRow <= lastRow);
        lastRowCopied = std::max(lastRowCopied, lastRow);
    }
    void allColumnsImported() override { ++widthCalls; }
    void showProgress(int maximum) override
    {
        progressMaximum = maximum;
        progressVisible = true;
    }
    void setProgress(int position) override { progressPosition = position; }
    void hideProgress() override { progressVisible = false; }
    void processEvents() override { }

    QString lastStatus() const { return statuses.isEmpty() ? QString() : statuses.last(); }
};

// Reads as the window does, with the reading already given up (the window was closed).
class CancelledReadView final : public SilentImportView
{
public:
    bool copied = false;
    // Sets the cancel flag before the work starts, so the reader finds it at its first look. The
    // scope is declared after the progress object and is therefore destroyed before it, also when
    // work() leaves by an exception.
    void runAside(const std::function<void()> &work) override
    {
        ReadProgress progress;
        progress.cancelled = true;
        const ReadProgressScope scope(progress);
        work();
    }
    void rowsCopied(int, int) override { copied = true; }
};

QString fixture(const QString &name)
{
    return testData(QStringLiteral("import/") + name);
}

} // namespace

// Runs whole imports against workbooks from the test data and against sheets built in memory, then
// checks three things: the list, the calls made to the view, and the boxes sent to the messenger.
// Each test creates its own list and views, so only the default locale set in initTestCase is
// shared. List cells are addressed column first, while sheets and cell names take the row first.
class ImportCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void testCountsAndSizes_data();
    void testCountsAndSizes();
    void testCellTextsOfEveryKind();
    void testSummaryTexts();
    void testSmallerListReplacesLarger();
    void testFailuresStopAtTheCell_data();
    void testFailuresStopAtTheCell();
    void testUnreadableFileLeavesListAlone_data();
    void testUnreadableFileLeavesListAlone();
    void testOversizedFileIsRefusedUnread();
    void testNoEarlierCellSurvivesAFailure();
    void testHugeClaimedSizeIsRefused();
    void testTotalBeyondDoubleStops();
    void testTotalAtEachRowsRate();
    void testLongSharedTextIsKeptOnce_data();
    void testLongSharedTextIsKeptOnce();
    void testCancelledReadLeavesListAlone_data();
    void testCancelledReadLeavesListAlone();
};

void ImportCommandTest::initTestCase()
{
    // Runs once before the tests. The imports are given no locale, so date texts such as
    // "2025/12/15" depend on this default.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

// The expected rows include the header row. Column A decides the number of rows and row 1 the
// number of columns, and gaps in either do not end the count.
void ImportCommandTest::testCountsAndSizes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("lastCaption");
    QTest::addColumn<QString>("lastName");

    QTest::newRow("empty A1") << "empty_a1_xw.xlsx" << 0 << 0 << ""
                              << "";
    QTest::newRow("header only") << "header_only_xw.xlsx" << 1 << 13 << "折扣额"
                                 << "名称";
    QTest::newRow("10 columns") << "cols10_xw.xlsx" << 4 << 10 << "是否优惠政策标志"
                                << "品3";
    QTest::newRow("12 columns") << "cols12_xw.xlsx" << 4 << 12 << "优惠政策说明"
                                << "品3";
    QTest::newRow("13 columns") << "cols13_xw.xlsx" << 4 << 13 << "折扣额"
                                << "品3";
    QTest::newRow("20 columns") << "cols20_xw.xlsx" << 4 << 20 << "备注7"
                                << "品3";
    QTest::newRow("20 columns xls") << "cols20_xlwt.xls" << 4 << 20 << "备注7"
                                    << "品3";
    QTest::newRow("gaps in column A and row 1") << "gaps_xw.xlsx" << 4 << 8 << "商品编码"
                                                << "丙";
    QTest::newRow("gaps xls") << "gaps_xlwt.xls" << 4 << 8 << "商品编码"
                              << "丙";
    // A caption holding just a space is not blank for the count: the eighth column exists because
    // of it.
    QTest::newRow("caption of one space counts") << "space_caption_xw.xlsx" << 2 << 8 << " "
                                                 << "甲";
    QTest::newRow("second sheet active") << "second_sheet_active_xw.xlsx" << 3 << 13 << "折扣额"
                                         << "乙";
    QTest::newRow("second sheet active openpyxl")
        << "second_sheet_active_op.xlsx" << 2 << 13 << "折扣额"
        << "甲";
    QTest::newRow("second sheet active xls")
        << "second_sheet_active_xlwt.xls" << 3 << 13 << "折扣额"
        << "乙";
}

void ImportCommandTest::testCountsAndSizes()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(QString, lastCaption);
    QFETCH(QString, lastName);

    SalesList list;
    RecordingView view;
    RecordingMessenger messenger;
    // The messenger is optional; tests that pass nullptr import without a summary box.
    const ImportResult result = runImport(fixture(file), list, view, &messenger);

    QCOMPARE(result.rowCount, rows);
    QCOMPARE(result.colCount, cols);
    QCOMPARE(list.rowCount(), rows);
    QCOMPARE(list.colCount(), cols);
    // For the empty sheet the indexes here and in the next check become -1, and the list is
    // expected to answer with empty text.
    QCOMPARE(list.cell(cols - 1, 0), lastCaption);
    QCOMPARE(list.cell(0, rows - 1), lastName);
    // The view hears of complete columns only from 13 columns on: the 12-column file gives no
    // call, the 13- and 20-column files give exactly one.
    QCOMPARE(view.widthCalls, cols >= 13 ? 1 : 0);
    // Progress counts cells, header included: 4 rows of 13 columns make 52, and the position must
    // end on that same number.
    QCOMPARE(view.progressMaximum, rows * cols);
    QCOMPARE(view.progressPosition, rows * cols);
    QVERIFY(!view.progressVisible);
    QVERIFY(!view.inReset);
    if (rows <= 1) {
        // No item row: no row status, no summary, no box.
        QVERIFY(view.statuses.isEmpty());
        QVERIFY(result.statusText.isEmpty());
        QVERIFY(messenger.shown.isEmpty());
    } else {
        QCOMPARE(view.lastStatus(), result.statusText);
        QCOMPARE(messenger.shown.size(), 1);
        QCOMPARE(view.lastRowCopied, rows - 1);
    }
}

void ImportCommandTest::testCellTextsOfEveryKind()
{
    SalesList list;
    RecordingView view;
    const ImportResult result =
        runImport(fixture(QStringLiteral("types_xw.xlsx")), list, view, nullptr);
    QCOMPARE(result.rowCount, 5);
    QCOMPARE(result.colCount, 13);

    // Each entry names a zero-based column and row, so {5, 2} is cell F3 on the sheet. Row 0 is
    // the header, whose caption keeps its blanks too.
    const struct
    {
        int col, row;
        QString text;
    } expected[] = {
        {0, 0, QStringLiteral(" 名称 ")},
        {0, 1, QStringLiteral("  复印纸\u3000")}, // never trimmed
        {3, 1, QStringLiteral("0.3")},            // 0.1 + 0.2 at 15 digits
        {6, 1, QStringLiteral("2025/12/15")},
        {10, 1, QStringLiteral("0.17")},  // the stored value, not the "17%" shown
        {0, 2, QStringLiteral("中性笔")}, // rich text runs joined
        {5, 2, QStringLiteral("117")},    // the formula's stored result
        {9, 2, QStringLiteral("True")},
        {10, 2, QStringLiteral("False")},
        {1, 3, QStringLiteral("2025/12/15 18:30:05")},
        {2, 3, QStringLiteral("12:00:00")},
        {5, 3, QStringLiteral("-50.25")},
        {12, 3, QStringLiteral("1.23456789012346E+15")},
        {1, 4, QStringLiteral("A4")}, // a formula's text result
        {3, 4, QStringLiteral(" 12.50 ")},
        {4, 4, QStringLiteral("0.00005")},
        {6, 4, QStringLiteral("1E-6")},
    };
    for (const auto &e : expected)
        QCOMPARE(list.cell(e.col, e.row), e.text);
    // 1170 + 117 - 50.25 + " 12.50 ": a negative amount keeps its sign, blanks around an amount pass.
    QCOMPARE(result.total, 1249.25);
}

void ImportCommandTest::testSummaryTexts()
{
    SalesList list;
    RecordingView view;
    RecordingMessenger messenger;
    const ImportResult result =
        runImport(fixture(QStringLiteral("amounts_xw.xlsx")), list, view, &messenger);

    // The amount without tax is the total divided by 1.17: 1170 / 1.17 = 1000.
    QCOMPARE(result.total, 1170.0);
    const QString status = QStringLiteral("已导入2行，总金额1000.000(不含税)/1170.000(含税)元");
    QCOMPARE(result.statusText, status);
    QCOMPARE(view.lastStatus(), status);
    // The row messages come before the summary, which then replaces them as the last status. The
    // number is the zero-based sheet row, so it equals the item's position below the header.
    QVERIFY(view.statuses.contains(QStringLiteral("正在导入第2行")));
    QCOMPARE(messenger.shown.size(), 1);
    const RecordingMessenger::Shown &box = messenger.shown.first();
    QCOMPARE(box.kind, RecordingMessenger::Kind::Box);
    QCOMPARE(box.title, QStringLiteral("导入提示"));
    QCOMPARE(box.icon, MessageIcon::Information);
    QCOMPARE(box.buttons, MessageButtons::Ok);
    QCOMPARE(box.text,
             QStringLiteral("Excel数据导入完成！共计2行;\r不含税总金额为：1000.000元\r"
                            "含税总金额为：1170.000元\r请核对！"));
}

// Imports a grid of 30 x 20 and then one of 4 x 10 into the same list, so whatever the second
// import fails to clear would show up.
void ImportCommandTest::testSmallerListReplacesLarger()
{
    SalesList list;
    RecordingView view;
    runImport(fixture(QStringLiteral("large_xw.xlsx")), list, view, nullptr);
    QCOMPARE(list.rowCount(), 30);
    QCOMPARE(list.colCount(), 20);
    QCOMPARE(view.widthCalls, 1);

    RecordingView second;
    runImport(fixture(QStringLiteral("cols10_xw.xlsx")), list, second, nullptr);
    QCOMPARE(list.rowCount(), 4);
    QCOMPARE(list.colCount(), 10);
    // The second view is new, so its count belongs to the second import alone; ten columns are too
    // few for the call.
    QCOMPARE(second.widthCalls, 0);
    QCOMPARE(list.cell(0, 3), QStringLiteral("品3"));
    // Column 10 and row 4 lie just outside the new 10 x 4 grid; reading there gives empty text.
    QCOMPARE(list.cell(10, 1), QString());
    QCOMPARE(list.cell(0, 4), QString());
    // Growing again shows nothing of the earlier list.
    list.setRowCount(30);
    list.setColCount(20);
    QCOMPARE(list.cell(15, 20), QString());
    QCOMPARE(list.cell(12, 1), QString());
}

// failRow and failCol are zero-based: cell F4 is column 5, row 3. The status and the message count
// items below the header and so say row 3, while the cell name uses the sheet's own numbering and
// says 4.
void ImportCommandTest::testFailuresStopAtTheCell_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("messagePart");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("failRow");
    QTest::addColumn<int>("failCol");

    QTest::newRow("error value") << "error_value_xw.xlsx"
                                 << "单元格C3是错误值“#N/A”"
                                 << "正在导入第2行" << 3 << 2 << 2;
    QTest::newRow("formula without result") << "formula_without_result_op.xlsx"
                                            << "单元格F3是公式，但文件中没有保存它的计算结果"
                                            << "正在导入第2行" << 3 << 2 << 5;
    QTest::newRow("empty amount") << "empty_amount_xw.xlsx"
                                  << "第3行的金额(含税)（单元格F4）是空的"
                                  << "正在导入第3行" << 5 << 3 << 5;
    QTest::newRow("amount not a number") << "bad_amount_xw.xlsx"
                                         << "第3行的金额(含税)（单元格F4）“12元”不是有效的数字"
                                         << "正在导入第3行" << 5 << 3 << 5;
}

void ImportCommandTest::testFailuresStopAtTheCell()
{
    QFETCH(QString, file);
    QFETCH(QString, messagePart);
    QFETCH(QString, status);
    QFETCH(int, rows);
    QFETCH(int, failRow);
    QFETCH(int, failCol);

    SalesList list;
    // Fills the list with 30 x 20 cells first, so that leftovers of an earlier list would be
    // noticed after the failure. The view is a temporary that lives until the call has returned.
    runImport(fixture(QStringLiteral("large_xw.xlsx")), list, *std::make_unique<RecordingView>(),
              nullptr);

    RecordingView view;
    RecordingMessenger messenger;
    try {
        runImport(fixture(file), list, view, &messenger);
        QFAIL("the import did not fail");
    } catch (const ConversionError &e) {
        // Each of these is a cell that cannot become text; any other error fails the test.
        QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
    }
    // The progress display must be closed on the failure path as well, since the exception skips
    // the normal end of the import.
    QVERIFY(!view.progressVisible);
    QVERIFY(messenger.shown.isEmpty());
    // The last status still names the row being copied; no summary has replaced it.
    QCOMPARE(view.lastStatus(), status);
    // The list keeps its new size, the cells copied so far and nothing else.
    QCOMPARE(list.rowCount(), rows);
    QCOMPARE(list.colCount(), 13);
    QCOMPARE(list.cell(0, 1), QStringLiteral("甲"));
    // The failing row is kept up to the cell that failed: its first cell is there, while the one
    // right after the failing column is empty. Rows are thus copied from left to right, and a
    // failure takes nothing back.
    QVERIFY(!list.cell(0, failRow).isEmpty());
    QCOMPARE(list.cell(failCol + 1, failRow), QString());
    QCOMPARE(list.cell(0, failRow + 1), QString());
}

// These files fail before any cell is known, unlike the failures above, which happen in the middle
// of copying.
void ImportCommandTest::testUnreadableFileLeavesListAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("messagePart");

    QTest::newRow("missing") << QByteArray() << "无法打开文件";
    QTest::newRow("text file") << QByteArray("名称,型号\n甲,1\n") << "不是Excel工作簿";
    QTest::newRow("empty file") << QByteArray("") << "不是Excel工作簿";
    // The length is passed because the bytes contain a NUL, at which a plain C string would end.
    // The compound file below needs it for the same reason.
    QTest::newRow("truncated zip") << QByteArray("PK\x03\x04\x14\x00", 6) << "无法作为压缩包打开";
    QTest::newRow("truncated compound file")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10) << "文件头不完整";
}

void ImportCommandTest::testUnreadableFileLeavesListAlone()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, messagePart);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("清单.xlsx"));
    // The row "missing" leaves the path without a file, whereas "empty file" creates one of zero
    // bytes. Comparing with a QByteArray compares the characters of the tag, not two pointers. The
    // file object closes at the end of the block, so its content is on disk before the import
    // opens it.
    if (QTest::currentDataTag() != QByteArray("missing")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    SalesList list;
    // Gives the list known content, a header and two items, to compare with after the failed
    // import.
    runImport(fixture(QStringLiteral("amounts_xw.xlsx")), list, *std::make_unique<RecordingView>(),
              nullptr);
    RecordingView view;
    try {
        runImport(path, list, view, nullptr);
        QFAIL("the import did not fail");
    } catch (const Error &e) {
        // The message shows the path with the platform's own separators, so the expected path is
        // converted before the search.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
        QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
    }
    QCOMPARE(list.rowCount(), 3);
    QCOMPARE(list.cell(0, 2), QStringLiteral("乙"));
    // No status and no reset reached the view: the file is read completely before the list or the
    // window is touched.
    QVERIFY(view.statuses.isEmpty());
    QCOMPARE(view.resets, 0);
}

void ImportCommandTest::testOversizedFileIsRefusedUnread()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.xlsx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One byte more than the limit of 512 MB. The size in the message is rounded, so it shows the
    // same 512 MB as the limit.
    QVERIFY(f.resize(qint64(512) * 1024 * 1024 + 1)); // sparse: costs no disk
    f.close();

    SalesList list;
    RecordingView view;
    try {
        runImport(path, list, view, nullptr);
        QFAIL("the import did not fail");
    } catch (const Error &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("文件“%1”过大（512 MB），无法导入：工作簿不能超过512 MB。")
                     .arg(QDir::toNativeSeparators(path)));
    }
}

void ImportCommandTest::testNoEarlierCellSurvivesAFailure()
{
    // An earlier list whose first cell is blank does not count as present, but its other cells
    // must not stand beside a half-copied new list either.
    SalesList list;
    list.setCell(0, 0, u" ");
    // Row 4 lies inside the new grid of five rows but below row 3, where the amount fails. The
    // copying never gets there to overwrite it, so only clearing the old cells beforehand can
    // remove it.
    list.setCell(7, 4, u"旧的");
    RecordingView view;
    QVERIFY_THROWS_EXCEPTION(
        ConversionError,
        runImport(fixture(QStringLiteral("bad_amount_xw.xlsx")), list, view, nullptr));
    // Shows that copying really got as far as the failing row, so the empty cell below is not due
    // to an import that stopped earlier.
    QCOMPARE(list.cell(0, 3), QStringLiteral("丙"));
    QCOMPARE(list.cell(7, 4), QString());
}

void ImportCommandTest::testHugeClaimedSizeIsRefused()
{
    // Few stored cells, but column A and row 1 claim a grid of 20,000 x 1,000 cells.
    Sheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    const Sheet::TextRef text = sheet.addText(u"x");
    // Only 1,000 + 19,999 = 20,999 cells are stored, all with the same text, yet the grid comes to
    // 20,000,000 cells. The limit must therefore be checked on rows times columns, not on stored
    // cells.
    for (int c = 0; c < 1000; ++c)
        sheet.addText(0, c, CellKind::Text, text);
    for (int r = 1; r < 20000; ++r)
        sheet.addText(r, 0, CellKind::Text, text);
    // Closes the building of the sheet; all cells are added before it, and the import follows
    // after it.
    sheet.finish();

    SalesList list;
    list.setCell(0, 0, u"名称");
    RecordingView view;
    try {
        importSheet(sheet, list, view, nullptr);
        QFAIL("the import did not fail");
    } catch (const Error &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("工作表“Sheet1”有20000行、1000列，共20000000个单元格，"
                                "超过了程序能导入的16777216个单元格。"));
    }
    // The refusal comes before the list is resized or cleared, so its starting size and the cell
    // set above are still there.
    QCOMPARE(list.rowCount(), SalesList::InitialRowCount);
    QCOMPARE(list.cell(0, 0), QStringLiteral("名称"));
}

void ImportCommandTest::testTotalBeyondDoubleStops()
{
    Sheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    const Sheet::TextRef text = sheet.addText(u"x");
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 6; ++c)
            sheet.addText(r, c, CellKind::Text, text);
        if (r > 0)
            sheet.addValue(r, 5, CellKind::Number, 1.5e308);
    }
    sheet.finish();

    SalesList list;
    RecordingView view;
    try {
        importSheet(sheet, list, view, nullptr);
        QFAIL("the import did not fail");
    } catch (const Error &e) {
        // Row 1 brings the sum to 1.5e308, which still fits. Row 2 would make it 3e308, beyond the
        // largest double of about 1.8e308, so the import stops there instead of showing an
        // infinite total.
        QCOMPARE(e.message(),
                 QStringLiteral("工作表“Sheet1”第2行：金额(含税)的合计超出了可计算的范围。"));
    }
    QCOMPARE(view.lastStatus(), QStringLiteral("正在导入第2行"));
    QVERIFY(!view.progressVisible);
}

void ImportCommandTest::testTotalAtEachRowsRate()
{
    // Amounts 1130 at 13 %, 1090 at "9%", 500 with a rate that cannot be read, 100 with none:
    // the last two stay out of the total without tax and are counted; the import goes on.
    Sheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    const Sheet::TextRef text = sheet.addText(u"x");
    // Column A gets text in all five rows, which makes four items, and the captions fill seven
    // columns. Other item cells stay unset: a missing amount would stop the import, but a missing
    // name or rate does not.
    for (int r = 0; r < 5; ++r)
        sheet.addText(r, 0, CellKind::Text, text);
    for (int c = 1; c < 7; ++c)
        sheet.addText(0, c, CellKind::Text, text);
    const double amounts[] = {1130, 1090, 500, 100};
    for (int r = 1; r <= 4; ++r)
        sheet.addValue(r, 5, CellKind::Number, amounts[r - 1]);
    // A rate may be a number or a text with a percent sign; 0.13 and "9%" are both readable.
    sheet.addValue(1, 6, CellKind::Number, 0.13);
    sheet.addText(2, 6, CellKind::Text, sheet.addText(u"9%"));
    sheet.addText(3, 6, CellKind::Text, sheet.addText(u"九"));
    sheet.finish();

    SalesList list;
    RecordingView view;
    RecordingMessenger messenger;
    const ImportResult result = importSheet(sheet, list, view, &messenger, TaxMode::PerLineRates);
    QCOMPARE(result.unreadableRates, 2);
    // 1130 / 1.13 + 1090 / 1.09 = 1000 + 1000. The total with tax still takes in all four rows:
    // 1130 + 1090 + 500 + 100 = 2820.
    QCOMPARE(result.totalWithoutTax, 2000.0);
    QCOMPARE(result.statusText,
             QStringLiteral("已导入4行，总金额2000.000(不含税)/2820.000(含税)元，"
                            "其中2行的税率无法识别，未计入不含税总金额"));
    QCOMPARE(messenger.shown.size(), 1);
    QCOMPARE(
        messenger.shown.first().text,
        QStringLiteral(
            "Excel数据导入完成！共计4行;\r不含税总金额为：2000.000元\r含税总金额为：2820.000元\r"
            "计税方式：按每行税率\r其中2行的税率无法识别，未计入不含税总金额（导出时会指出这些行）"
            "\r请核对！"));

    // The same sheet under the factor: the Part's summary, rates not read.
    SalesList again;
    // Without the last argument the import uses the factor for the whole sum: 2820 / 1.17 =
    // 2410.256 to three decimals. The rate column then plays no part, so no rate counts as
    // unreadable.
    const ImportResult byFactor = importSheet(sheet, again, view, nullptr);
    QCOMPARE(byFactor.unreadableRates, 0);
    QCOMPARE(byFactor.statusText,
             QStringLiteral("已导入4行，总金额2410.256(不含税)/2820.000(含税)元"));
}

void ImportCommandTest::testLongSharedTextIsKeptOnce_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("length");
    QTest::newRow("xlsx") << QStringLiteral("long_shared_text_xw.xlsx") << 20 << 1'000'000;
    QTest::newRow("xls") << QStringLiteral("long_shared_text_xlwt.xls") << 300 << 65'535;
}

void ImportCommandTest::testLongSharedTextIsKeptOnce()
{
    // A file of a few kilobytes whose every cell holds the same long shared string: copied once
    // per cell it would take 80 (xlsx) or 79 (xls) million characters, gigabytes at a few hundred
    // rows more.
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(int, length);
    SalesList list;
    RecordingView view;
    const ImportResult result = runImport(fixture(file), list, view, nullptr);
    QCOMPARE(result.rowCount, rows);
    QCOMPARE(result.colCount, 4);
    // The pattern has three characters, so length / 3 + 1 repeats always reach the wanted length
    // before the cut: for 65,535 that is 21,846 repeats, or 65,538 characters.
    const QString expected = QStringLiteral("长文本").repeated(length / 3 + 1).left(length);
    QCOMPARE(list.cell(0, 0), expected);
    for (int r = 0; r < rows; ++r) {
        // Every cell must still read as the full text although it is stored once. The cell name in
        // the failure output takes the row first, the list takes the column first.
        for (int c = 0; c < 4; ++c)
            QVERIFY2(list.cellView(c, r) == expected, qPrintable(cellName(r, c)));
    }
    // One copy of the text fits under this bound with room for any small extras; a second copy
    // would reach 2 * length and fail the test.
    QCOMPARE_LT(list.textChars(), std::size_t(2 * length));
}

// Starts the tests with a QCoreApplication, so no display is needed. The two functions defined
// below still run, because the class declares them among its slots.
QTEST_GUILESS_MAIN(ImportCommandTest)
void ImportCommandTest::testCancelledReadLeavesListAlone_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << QStringLiteral("large_xw.xlsx");
    QTest::newRow("xls") << QStringLiteral("cols20_xlwt.xls");
}

void ImportCommandTest::testCancelledReadLeavesListAlone()
{
    // The reader stops with the cancellation itself, not with an error about the file that the
    // window would show, and nothing of the list changes.
    QFETCH(QString, file);
    SalesList list;
    RecordingView first;
    // Leaves a header and two items in the list, the state that must survive the cancelled import.
    runImport(fixture(QStringLiteral("amounts_xw.xlsx")), list, first, nullptr);
    RecordingMessenger messenger;
    CancelledReadView view;
    // The macro fails on any other exception type, so a cancellation turned into a file error
    // would not pass.
    QVERIFY_THROWS_EXCEPTION(ImportCancelled, runImport(fixture(file), list, view, &messenger));
    QVERIFY(!view.copied);
    QVERIFY(messenger.shown.isEmpty());
    QCOMPARE(list.rowCount(), 3);
    QCOMPARE(list.cell(0, 2), QStringLiteral("乙"));
}

#include "import_command_test.moc"
