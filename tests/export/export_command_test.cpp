// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/export_command.h"

#include "export_fixtures.h"
#include "model/error.h"
#include "model/invoice_header.h"
#include "support/recording_messenger.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace kpxml;
using namespace kpxml::test;

// Runs whole exports through runExport with a scripted clock, prepared answers and a recording
// messenger and view, in a temporary folder. A test builds a list and a header, hands them to
// Run::exportList, and then compares the messages, the view's events, the result and the files on
// disk. Run holds all of this for one export or several in a row. The view stamps its events with
// the messenger's count, so the order of boxes and window changes can be compared as plain
// strings. Tests of the failing paths also check what was left on disk.
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

// Records what the command changes in the window, each entry prefixed with the number of
// messages shown before it, so that the order against the message boxes is visible.
class FakeView final : public ExportView
{
public:
    // Keeps a reference, so the messenger must outlive the view.
    explicit FakeView(const RecordingMessenger &messenger)
        : m_messenger(messenger)
    {
    }
    // Each entry reads like "2 cell 5,2": two messages had been shown when the view was told to
    // point at column 5, row 2.
    QStringList events;

    // An empty text clears the line and is recorded as "errorLine:" with nothing behind it.
    void showProblem(const QString &text) override { log(QStringLiteral("errorLine:") + text); }
    // The window turns the caption red and puts the focus on the name.
    void markBuyerNameMissing(bool missing) override
    {
        // A missing name gives two entries, "red" and then "focus"; a name that is there gives
        // just "normal".
        log(missing ? QStringLiteral("red") : QStringLiteral("normal"));
        if (missing)
            log(QStringLiteral("focus"));
    }
    void pointAtCell(int col, int row) override
    {
        log(QStringLiteral("cell %1,%2").arg(col).arg(row));
    }

private:
    void log(const QString &event)
    {
        // The count is read at the moment of the call, so an event before the first question gets
        // 0, and one after the question and an error box gets 2.
        events.append(QString::number(m_messenger.shown.size()) + u' ' + event);
    }
    const RecordingMessenger &m_messenger;
};

// A box is described by its title, icon and buttons, then the text; a message without these starts
// with "plain:". The strings must match the messenger's description exactly.
const QString Confirm =
    QStringLiteral("box 提示 question yesno: 请确认发票基本信息和销货清单是否填写正确？");
const QString ModeQuestion = QStringLiteral(
    "box 数据保存路径选择 question yesno: "
    "请选择开票软件发票数据的导入方式：\r手工导入请选择“是”，自动批量导入请选择“否”");
const QString FormatMessage =
    QStringLiteral("plain: 销货清单格式不对！\r请参考Exce样板文件，请重新导入！\r"
                   "清单表头名称的顺序必须依次为：名称→型号→单位→数量→单价→金额→税率→\r"
                   "商品编码→企业商品编码→是否优惠政策标志→零税率标识→优惠政策说明→折扣额");

// The summary box; its folder shown with the system's own separators.
QString summary(const QString &folder, int files, const QStringList &invoiceLines)
{
    QStringList lines{QStringLiteral("导出状态：导出成功！"),
                      QStringLiteral("文件存放路径：") + QDir::toNativeSeparators(folder),
                      QStringLiteral("文件数量：共计%1份").arg(files),
                      QStringLiteral("每份发票总金额如下：")};
    // One line for each invoice, between the heading and the closing hint. With no invoices the
    // heading and the hint stand next to each other.
    lines += invoiceLines;
    lines.append(QStringLiteral("增值税发票清单导入方法请参考本软件的配套教程或使用说明文件。"));
    return QStringLiteral("box 导出提示 none ok: ") + lines.join(u'\r');
}

// An item row with the two flags set.
QStringList flagRow(const QString &amount, const QString &policy, const QString &zeroRate)
{
    // The row from itemRow ends before the flag columns, so it is filled up with empty cells to
    // 11, which makes indexes 9 and 10 valid.
    QStringList row = itemRow(QStringLiteral("货物"), amount);
    while (row.size() < 11)
        row.append(QString());
    row[9] = policy;
    row[10] = zeroRate;
    return row;
}

// The limit is an amount without tax while the list's amounts include it: with the factor of 1.17,
// a limit of 10000 is met by a line of 11700.
InvoiceHeader header(const QString &buyer, const QString &limit = QStringLiteral("10000"))
{
    InvoiceHeader h;
    h.buyerName = buyer;
    h.limitText = limit;
    return h;
}

// A file that can't be opened gives empty bytes, so the comparison of its values fails in the test
// that reads it.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Appears in the file names as 201705231405 and in the day folder as 2017年05月23日.
const QDateTime May23 = QDateTime(QDate(2017, 5, 23), QTime(14, 5));
const QDateTime May24 = QDateTime(QDate(2017, 5, 24), QTime(0, 0));

// One export in a fresh program folder, with the answers given.
struct Run
{
    // Deleted with the Run, together with everything the export wrote there.
    QTemporaryDir dir;
    // Must stay declared before the view: members are initialised in this order, and the view
    // binds a reference to it and reads its count.
    RecordingMessenger messenger;
    FakeView view{messenger};
    // Read when exportList builds the settings, so a test must change it before that call.
    TaxMode taxMode = TaxMode::Factor;
    // Keeps its earlier value when runExport throws, as the assignment is then not reached.
    ExportResult result;

    // A subfolder that isn't created here. An export refused early therefore leaves the temporary
    // folder empty, and a path that climbs out of the program folder would show up beside "prog".
    QString programDir() const { return dir.filePath(QStringLiteral("prog")); }
    void exportList(const SalesList &list, const InvoiceHeader &h, const Clock &clock,
                    QList<RecordingMessenger::Reply> answers = {})
    {
        // The answers are replaced on every call, but the messages shown and the view's events
        // pile up over several exports of one Run.
        messenger.answers = answers;
        // Blanks around the header's fields are cut off here, before the command sees them; tests
        // with a padded or blank buyer name depend on it.
        result = runExport(list, h.trimmed(),
                           ExportSettings{ProgramFolder(programDir()), false, taxMode}, clock,
                           messenger, view);
    }
};

} // namespace

class ExportCommandTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one, so
    // the German locale set by one test can't change how the next reads and writes numbers.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void testCheckFailures_data();
    void testCheckFailures();
    void testBoundaryValuesPass();
    void testNumberThatDoesNotParse_data();
    void testNumberThatDoesNotParse();
    void testWorkedExample();
    void testAutomaticThenManual();
    void testNoItemRows();
    void testFailureOnSecondOfThreeFiles();
    void testBuyerNameInPaths_data();
    void testBuyerNameInPaths();
    void testBuyerNameOfDotsRefused();
    void testCommaDecimalLocale();
    void testPerLineRateRefusals_data();
    void testPerLineRateRefusals();
    void testPerLineRateSummary();
};

// Every row stops the export before any file is written. The expected messages start with the
// confirmation, which shows that nothing is checked until it has been answered.
void ExportCommandTest::testCheckFailures_data()
{
    QTest::addColumn<QString>("buyer");
    // A column's type must be known to the meta-type system, hence the declaration for nested
    // lists at the top.
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("events");

    // What an earlier attempt left in the window is cleared first: both events carry 0, so they
    // come before the confirmation.
    const QStringList reset{QStringLiteral("0 errorLine:"), QStringLiteral("0 normal")};
    const QList<QStringList> good{captionRow(),
                                  itemRow(QStringLiteral("货物"), QStringLiteral("100"))};
    QStringList shortCaption = captionRow();
    shortCaption[4] = QStringLiteral("单价");
    QStringList fullWidth = captionRow();
    fullWidth[4] = QStringLiteral("单价（含税）");
    // Rows are numbered with the caption as row 0, so row 2 is the second item.
    const QString overLimit2 =
        QStringLiteral("第2行的金额超过发票限额，请更改发票清单或调整发票限额！");

    QTest::newRow("confirmation answered No")
        << "甲公司" << good << false << QStringList{Confirm} << reset;
    // The name is empty once trimmed. The caption turns red and gets the focus after the warning
    // was closed, hence the 2: the confirmation and the warning had been shown.
    QTest::newRow("blank buyer name")
        << " \t " << good << true
        << QStringList{Confirm, QStringLiteral("box 提示 warning ok: 购方名称不能为空")}
        << reset + QStringList{QStringLiteral("2 red"), QStringLiteral("2 focus")};
    // A single blank cell counts as no list, and is reported as such and not as a wrong caption.
    QTest::newRow("no list")
        << "甲公司" << QList<QStringList>{{QStringLiteral(" ")}} << true
        << QStringList{Confirm,
                       QStringLiteral(
                           "box 导出失败 warning ok: 请先将Excel格式的销货清单导入本系统？")}
        << reset;
    QTest::newRow("caption without the tax part")
        << "甲公司" << QList<QStringList>{shortCaption, good[1]} << true
        << QStringList{Confirm, FormatMessage} << reset;
    QTest::newRow("caption with full-width parentheses")
        << "甲公司" << QList<QStringList>{fullWidth, good[1]} << true
        << QStringList{Confirm, FormatMessage} << reset;
    // 10000 × 1.17 = 11700, and reaching the limit already counts as exceeding it. The box comes
    // first; then the view points at the amount, column 5, and repeats the text in its error line.
    QTest::newRow("amount equal to the limit")
        << "甲公司"
        << QList<QStringList>{captionRow(), good[1],
                              itemRow(QStringLiteral("货物"), QStringLiteral("11700"))}
        << true
        << QStringList{Confirm, QStringLiteral("box 单行金额超限提示 error ok: ") + overLimit2}
        << reset
            + QStringList{QStringLiteral("2 cell 5,2"),
                          QStringLiteral("2 errorLine:") + overLimit2};
    // Row 2 breaks both rules, 20000 against 11700 and 5 as the policy flag, and just the amount
    // is reported.
    QTest::newRow("over the limit wins over a bad flag")
        << "甲公司"
        << QList<QStringList>{captionRow(), good[1],
                              flagRow(QStringLiteral("20000"), QStringLiteral("5"), QString())}
        << true
        << QStringList{Confirm, QStringLiteral("box 单行金额超限提示 error ok: ") + overLimit2}
        << reset
            + QStringList{QStringLiteral("2 cell 5,2"),
                          QStringLiteral("2 errorLine:") + overLimit2};
    // The zero rate flag 9 in the same row is bad too, but the policy flag is reported first and
    // ends the checks. Flag errors come as a plain message and leave the view as it was after the
    // reset.
    QTest::newRow("policy flag 2")
        << "甲公司"
        << QList<QStringList>{captionRow(), good[1], good[1],
                              flagRow(QStringLiteral("1"), QStringLiteral("2"),
                                      QStringLiteral("9"))}
        << true
        << QStringList{Confirm,
                       QStringLiteral("plain: "
                                      "第3行是否使用优惠政策标识的数值不合法，请检查！\r是否使用优"
                                      "惠政策标识的合法范围值是；0不使用，1使用")}
        << reset;
    // The policy flag 1 is allowed, so the check moves on to the zero rate flag, where 3 is the
    // highest value accepted.
    QTest::newRow("zero rate flag 4")
        << "甲公司"
        << QList<QStringList>{captionRow(),
                              flagRow(QStringLiteral("1"), QStringLiteral("1"),
                                      QStringLiteral("4"))}
        << true
        << QStringList{Confirm,
                       QStringLiteral(
                           "plain: "
                           "第1行零税率标识的数值不合法，请检查！\r零税率标识的合法范围值是：空：非"
                           "零税率，0:出口退税，1：免税，2：不征收，3：普通零税率")}
        << reset;
}

void ExportCommandTest::testCheckFailures()
{
    QFETCH(QString, buyer);
    QFETCH(QList<QStringList>, rows);
    QFETCH(bool, confirm);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, events);

    Run run;
    QVERIFY(run.dir.isValid());
    const ScriptedClock clock({May23});
    run.exportList(makeList(rows), header(buyer), clock,
                   {{Question::ConfirmExport, confirm ? Answer::Yes : Answer::No}});

    QCOMPARE(run.messenger.described(), messages);
    QCOMPARE(run.view.events, events);
    QVERIFY(!run.result.completed);
    // Not even the program folder exists, so a refused export creates no folders either.
    QVERIFY(QDir(run.dir.path()).isEmpty());
}

void ExportCommandTest::testBoundaryValuesPass()
{
    // Captions are compared without the blanks around them, so a padded header row passes.
    QStringList padded = captionRow();
    for (QString &caption : padded)
        caption = QStringLiteral(" ") + caption + QStringLiteral("\t");
    // Values at the edge of what is allowed: 11699.99 is just below 11700, and 1 and 3 are the
    // highest flags. Negative and blank flags pass as well. The first item nearly fills an
    // invoice, so the other two go into a second one.
    const SalesList list = makeList(
        {padded, flagRow(QStringLiteral("11699.99"), QStringLiteral("1"), QStringLiteral("3")),
         flagRow(QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("0")),
         flagRow(QStringLiteral("1"), QStringLiteral(" "), QStringLiteral("-7"))});
    Run run;
    run.exportList(list, header(QStringLiteral("甲公司")), ScriptedClock({May23}), batchExport());
    QVERIFY(run.result.completed);
    QCOMPARE(run.result.files.size(), 2);
}

void ExportCommandTest::testNumberThatDoesNotParse_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // How many files are on disk when the error is thrown; it also decides which answers the test
    // prepares.
    QTest::addColumn<int>("filesWritten");

    // The message quotes the text trimmed and counts columns from 1, so index 5 is the 6th, while
    // the row keeps its index because the caption is row 0.
    QTest::newRow("amount") << 5 << 2 << " abc "
                            << "第2行第6列（金额(含税)）：“abc”不是有效的数字" << 0;
    QTest::newRow("empty amount") << 5 << 3 << ""
                                  << "第3行第6列（金额(含税)）：“”不是有效的数字" << 0;
    // A grouped number is refused, not read as 1 or as 1000.
    QTest::newRow("thousands separator") << 5 << 1 << "1,000"
                                         << "第1行第6列（金额(含税)）：“1,000”不是有效的数字" << 0;
    QTest::newRow("policy flag") << 9 << 2 << "是"
                                 << "第2行第10列（是否优惠政策标志）：“是”不是有效的整数" << 0;
    // Flags must be whole numbers in form as well as in value, so "1.0" is no 1.
    QTest::newRow("zero rate flag") << 10 << 1 << "1.0"
                                    << "第1行第11列（零税率标识）：“1.0”不是有效的整数" << 0;
    // Unit prices are read only when the file is written: the first invoice is on disk by then.
    QTest::newRow("unit price of the second invoice")
        << 4 << 3 << ""
        << "第3行第5列（单价(含税)）：“”不是有效的数字" << 1;
}

void ExportCommandTest::testNumberThatDoesNotParse()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, filesWritten);

    // Two items of 5000 fit below 11700 and three don't, so rows 1 and 2 make the first invoice
    // and row 3 the second. An error in row 3 that shows up while writing thus leaves one file.
    QStringList item = flagRow(QStringLiteral("5000"), QString(), QString());
    SalesList list = makeList({captionRow(), item, item, item});
    list.setCell(col, row, text);
    Run run;
    try {
        // The mode is asked only when the checks pass and the files are being written.
        run.exportList(list, header(QStringLiteral("甲公司")), ScriptedClock({May23}),
                       filesWritten ? batchExport() : confirmedExport());
        QFAIL("no error");
    } catch (const ConversionError &e) {
        QCOMPARE(e.message(), message);
    }
    const QStringList files = filesUnder(run.dir.path());
    QCOMPARE(files.size(), filesWritten);
    // The name already says two pages: the split into invoices was complete before the first file
    // was written.
    if (filesWritten)
        QVERIFY(files.first().endsWith(QStringLiteral("第1页共2页.xml")));
    // The last message must not be the summary, as that would report success for an export that
    // broke off.
    QVERIFY(!run.messenger.described().last().startsWith(QStringLiteral("box 导出提示")));
}

void ExportCommandTest::testWorkedExample()
{
    const QString item = QStringLiteral("5000");
    // 5000 + 5000 = 10000 stays below 11700, and a third item would make 15000, so the items split
    // into two and one. Without tax this is 10000 / 1.17 = 8547.00855 and 5000 / 1.17 =
    // 4273.50427.
    const SalesList list =
        makeList({captionRow(), itemRow(QStringLiteral("甲"), item),
                  itemRow(QStringLiteral("乙"), item), itemRow(QStringLiteral("丙"), item)});
    Run run;
    run.exportList(list, header(QStringLiteral(" 甲公司\t")), ScriptedClock({May23}),
                   manualExport());

    // The summary and the result name the buyer's folder, made from the trimmed name; the files
    // lie one level deeper, in the folder of the day.
    const QString folder = run.programDir() + QStringLiteral("/开票软件手工导入数据/甲公司");
    QCOMPARE(run.messenger.described(),
             (QStringList{
                 Confirm, ModeQuestion,
                 summary(folder, 2,
                         {QStringLiteral("第1份发票共2条数据，总金额(不含税)为：8547.00855元"),
                          QStringLiteral("第2份发票共1条数据，总金额(不含税)为：4273.50427元")})}));
    QCOMPARE(run.view.events,
             (QStringList{QStringLiteral("0 errorLine:"), QStringLiteral("0 normal")}));
    QVERIFY(run.result.completed);
    QCOMPARE(run.result.folder, QDir::toNativeSeparators(folder));

    const QString day = folder + QStringLiteral("/2017年05月23日/");
    const QStringList expected{day + QStringLiteral("甲公司-201705231405第1页共2页.xml"),
                               day + QStringLiteral("甲公司-201705231405第2页共2页.xml")};
    QCOMPARE(run.result.files,
             (QStringList{QDir::toNativeSeparators(expected[0]),
                          QDir::toNativeSeparators(expected[1])}));
    // Counts everything below the temporary folder, so a leftover file anywhere in it would be
    // noticed.
    QCOMPARE(filesUnder(run.dir.path()).size(), 2);

    const QStringList first = leafTexts(readFile(expected[0]));
    QCOMPARE(valuesOf(first, QStringLiteral("Djh")), QStringList{QStringLiteral("1")});
    QCOMPARE(valuesOf(first, QStringLiteral("Gfmc")), QStringList{QStringLiteral("甲公司")});
    QCOMPARE(valuesOf(first, QStringLiteral("Spmc")),
             (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    const QStringList second = leafTexts(readFile(expected[1]));
    // The number goes on from file to file, while the line number checked below starts at 1 again
    // in each.
    QCOMPARE(valuesOf(second, QStringLiteral("Djh")), QStringList{QStringLiteral("2")});
    QCOMPARE(valuesOf(second, QStringLiteral("Spmc")), QStringList{QStringLiteral("丙")});
    QCOMPARE(valuesOf(second, QStringLiteral("Xh")), QStringList{QStringLiteral("1")});
}

void ExportCommandTest::testAutomaticThenManual()
{
    const SalesList list =
        makeList({captionRow(), itemRow(QStringLiteral("甲"), QStringLiteral("5850"))});
    // Both exports run at the same instant and so give their file the same name; just the folders
    // tell the two modes apart.
    const ScriptedClock clock({May23});
    const QString name = QStringLiteral("甲公司-201705231405第1页共1页.xml");
    Run run;
    run.exportList(list, header(QStringLiteral("甲公司")), clock, batchExport());
    const QString batch = run.programDir() + QStringLiteral("/开票软件自动导入数据/");
    QCOMPARE(run.result.files,
             QStringList{QDir::toNativeSeparators(batch + QStringLiteral("DataIN/") + name)});
    // The batch export also creates these two folders, although it puts no file into them.
    QVERIFY(QFileInfo(batch + QStringLiteral("DataOut")).isDir());
    QVERIFY(QFileInfo(batch + QStringLiteral("BakUp")).isDir());
    QCOMPARE(run.messenger.described().last(),
             summary(batch + QStringLiteral("DataIN"), 1,
                     {QStringLiteral("第1份发票共1条数据，总金额(不含税)为：5000.00000元")}));

    // The messenger still holds the first export's messages; without clearing them, the second
    // export's events would be stamped with a count that includes them.
    run.messenger.shown.clear();
    run.exportList(list, header(QStringLiteral("甲公司")), clock, manualExport());
    QCOMPARE(run.result.files,
             QStringList{QDir::toNativeSeparators(
                 run.programDir() + QStringLiteral("/开票软件手工导入数据/甲公司/2017年05月23日/")
                 + name)});
    // The batch file is still there: the manual export adds its own and leaves the other mode's
    // output alone.
    QCOMPARE(filesUnder(run.dir.path()).size(), 2);
}

// A list with just the caption passes the checks: the mode is still asked and the summary reports
// 0 files. DataIN is named there but not created, since no file was written into it, while the
// other two batch folders are.
void ExportCommandTest::testNoItemRows()
{
    Run run;
    run.exportList(makeList({captionRow()}), header(QStringLiteral("甲公司")),
                   ScriptedClock({May23}), batchExport());
    const QString batch = run.programDir() + QStringLiteral("/开票软件自动导入数据/");
    QCOMPARE(
        run.messenger.described(),
        (QStringList{Confirm, ModeQuestion, summary(batch + QStringLiteral("DataIN"), 0, {})}));
    QVERIFY(QFileInfo(batch + QStringLiteral("DataOut")).isDir());
    QVERIFY(QFileInfo(batch + QStringLiteral("BakUp")).isDir());
    QVERIFY(!QFileInfo::exists(batch + QStringLiteral("DataIN")));
    QVERIFY(run.result.files.isEmpty());
    QVERIFY(filesUnder(run.dir.path()).isEmpty());
}

void ExportCommandTest::testFailureOnSecondOfThreeFiles()
{
    // Invoices: row 1; rows 2 and 3; row 4. The second file is written after midnight, and a
    // plain file stands where its day folder must be.
    const SalesList list =
        makeList({captionRow(), itemRow(QStringLiteral("甲"), QStringLiteral("4000")),
                  itemRow(QStringLiteral("乙"), QStringLiteral("8000")),
                  itemRow(QStringLiteral("丙"), QStringLiteral("3000")),
                  itemRow(QStringLiteral("丁"), QStringLiteral("9000"))});
    Run run;
    const QString folder = run.programDir() + QStringLiteral("/开票软件手工导入数据/甲公司/");
    QVERIFY(QDir().mkpath(folder));
    // A folder can't be created where a file has the same name, so saving the second invoice fails
    // on every system.
    QFile obstacle(folder + QStringLiteral("2017年05月24日"));
    QVERIFY(obstacle.open(QIODevice::WriteOnly));
    obstacle.close();

    try {
        // The date changes between the first and the second file, so each file takes its folder
        // and name from the clock's reading for it, not from one taken at the start.
        run.exportList(list, header(QStringLiteral("甲公司")), ScriptedClock({May23, May23, May24}),
                       manualExport());
        QFAIL("no error");
    } catch (const Error &e) {
        // The message names the file that couldn't be saved, in the system's separators, so the
        // user can tell which invoices are missing.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(
                     QStringLiteral("2017年05月24日/甲公司-201705240000第2页共3页.xml"))),
                 qUtf8Printable(e.message()));
    }
    // No summary follows, even though one file was written.
    QCOMPARE(run.messenger.described(), (QStringList{Confirm, ModeQuestion}));
    const QString first =
        folder + QStringLiteral("2017年05月23日/甲公司-201705231405第1页共3页.xml");
    // The first invoice stays on disk complete, nothing is rolled back, and the third is not
    // attempted. The other entry is the obstacle itself.
    QCOMPARE(filesUnder(folder),
             (QStringList{QStringLiteral("2017年05月23日/甲公司-201705231405第1页共3页.xml"),
                          QStringLiteral("2017年05月24日")}));
    QCOMPARE(valuesOf(leafTexts(readFile(first)), QStringLiteral("Spmc")),
             QStringList{QStringLiteral("甲")});
}

void ExportCommandTest::testBuyerNameInPaths_data()
{
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<bool>("automatic");
    // Relative to the program folder and with forward slashes, as filesUnder lists it.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("written"); // raw bytes of Gfmc: character references, never "?"
    // The "../../" turns into four underscores in both the folder and the file name, so the path
    // stays inside the output folder. The XML keeps the name as it was typed.
    QTest::newRow("climbs out of the output folder")
        << "../../逃逸" << false
        << "开票软件手工导入数据/____逃逸/2017年05月23日/____逃逸-201705231405第1页共1页.xml"
        << QByteArray("<Gfmc>../../");
    // In the path "<" and ">" each become an underscore, while "&" and the emoji stay. In the XML
    // the emoji is written as the character reference 128512, its code point.
    QTest::newRow("emoji and markup")
        << "😀甲&<>公司" << true
        << "开票软件自动导入数据/DataIN/😀甲&__公司-201705231405第1页共1页.xml"
        << QByteArray("<Gfmc>&#128512;");
}

void ExportCommandTest::testBuyerNameInPaths()
{
    QFETCH(QString, buyer);
    QFETCH(bool, automatic);
    QFETCH(QString, file);
    QFETCH(QByteArray, written);

    Run run;
    run.exportList(makeList({captionRow(), itemRow(QStringLiteral("甲"), QStringLiteral("1"))}),
                   header(buyer), ScriptedClock({May23}),
                   automatic ? batchExport() : manualExport());
    // A path that had climbed out of the program folder would leave a second entry here.
    QCOMPARE(QDir(run.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("prog")});
    QCOMPARE(filesUnder(run.programDir()), QStringList{file});
    const QByteArray bytes = readFile(run.programDir() + u'/' + file);
    QVERIFY(bytes.contains(written));
    // Read back from the XML, the buyer's name is whole again; the replacements apply to the path
    // alone.
    QCOMPARE(valuesOf(leafTexts(bytes), QStringLiteral("Gfmc")), QStringList{buyer});
}

// Trimmed, the name is "..", which isn't blank and so passes the check for a missing name, but it
// can't serve as part of a path. The refusal comes before any folder is made.
void ExportCommandTest::testBuyerNameOfDotsRefused()
{
    Run run;
    QVERIFY_THROWS_EXCEPTION(
        Error,
        run.exportList(makeList({captionRow(), itemRow(QStringLiteral("甲"), QStringLiteral("1"))}),
                       header(QStringLiteral(" .. ")), ScriptedClock({May23}), batchExport()));
    QVERIFY(QDir(run.dir.path()).isEmpty());
}

void ExportCommandTest::testCommaDecimalLocale()
{
    // Numbers are read and written by the default locale: "5850,5" is accepted, and the summary
    // and the XML show decimal commas. cleanup() puts the C locale back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 5850 + 5850.5 = 11700.5 passes 11700, so each item gets its own invoice: 5850 / 1.17 = 5000
    // and 5850.5 / 1.17 = 5000.42735.
    const SalesList list =
        makeList({captionRow(), itemRow(QStringLiteral("甲"), QStringLiteral("5850")),
                  itemRow(QStringLiteral("乙"), QStringLiteral("5850,5"))});
    Run run;
    run.exportList(list, header(QStringLiteral("甲公司")), ScriptedClock({May23}), batchExport());
    QCOMPARE(run.messenger.described().last(),
             summary(run.programDir() + QStringLiteral("/开票软件自动导入数据/DataIN"), 2,
                     {QStringLiteral("第1份发票共1条数据，总金额(不含税)为：5000,00000元"),
                      QStringLiteral("第2份发票共1条数据，总金额(不含税)为：5000,42735元")}));
    QCOMPARE(valuesOf(leafTexts(readFile(run.result.files.first())), QStringLiteral("Je")),
             QStringList{QStringLiteral("5000,000000000000000")});
}

void ExportCommandTest::testPerLineRateRefusals_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");

    // Appended to both messages about rates, after the part that names the row and the fault.
    const QString rates =
        QStringLiteral("，可用的税率：13%、9%、6%、5%、3%、1.5%、1%、0 及 17%、16%、11%、10%");
    // Begins with the closing quotation mark: each row below supplies the opening one and the code
    // as typed.
    const QString retype =
        QStringLiteral("”不是有效的商品编码（只能是最多19位的数字）。"
                       "请在Excel中把商品编码一列设置为文本格式，重新输入完整的编码后再导入");
    QTest::newRow("rate that is not a VAT rate")
        << 6 << "13.5%"
        << "税率不合法提示" << QStringLiteral("第2行的税率“13.5%”不是有效的增值税税率") + rates;
    QTest::newRow("empty rate") << 6 << " "
                                << "税率不合法提示" << QStringLiteral("第2行没有填写税率") + rates;
    // The form a spreadsheet gives a long number; the digits cut off can't be recovered, so the
    // code is refused and not converted back.
    QTest::newRow("code stored as a number")
        << 7 << "1.0602010700000E+18"
        << "商品编码不合法提示" << QStringLiteral("第2行的商品编码“1.0602010700000E+18") + retype;
    QTest::newRow("code with a decimal part")
        << 7 << "1060201070000000000.0"
        << "商品编码不合法提示" << QStringLiteral("第2行的商品编码“1060201070000000000.0") + retype;
    // One digit more than the 19 allowed.
    QTest::newRow("code of 20 digits")
        << 7 << "10602010700000000001"
        << "商品编码不合法提示" << QStringLiteral("第2行的商品编码“10602010700000000001") + retype;
}

void ExportCommandTest::testPerLineRateRefusals()
{
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, message);

    QStringList good = itemRow(QStringLiteral("货物"), QStringLiteral("113"));
    // An item row ends with the amount in column 5, so these two land in column 6, the rate, and
    // column 7, the code.
    good << QStringLiteral("13%") << QStringLiteral("1060201070000000000");
    SalesList list = makeList({captionRow(), good, good, good});
    // Rows 1 and 3 stay valid, so the refusal must find the one bad cell and name row 2.
    list.setCell(col, 2, text);
    Run run;
    run.taxMode = TaxMode::PerLineRates;
    run.exportList(list, header(QStringLiteral("甲公司")), ScriptedClock({May23}),
                   confirmedExport());

    QCOMPARE(run.messenger.described(),
             (QStringList{Confirm, QStringLiteral("box %1 error ok: %2").arg(title, message)}));
    // Same order as for an amount over the limit: the box, then the cell in the column at fault,
    // then the error line, both stamped 2.
    QCOMPARE(run.view.events,
             (QStringList{QStringLiteral("0 errorLine:"), QStringLiteral("0 normal"),
                          QStringLiteral("2 cell %1,2").arg(col),
                          QStringLiteral("2 errorLine:") + message}));
    QVERIFY(!run.result.completed);
    QVERIFY(QDir(run.dir.path()).isEmpty());

    // The same list passes under the factor: neither column is read there.
    Run byFactor;
    byFactor.exportList(list, header(QStringLiteral("甲公司")), ScriptedClock({May23}),
                        manualExport());
    QVERIFY(byFactor.result.completed);
}

void ExportCommandTest::testPerLineRateSummary()
{
    // The row ends at the rate, without a cell for the code: a list without codes passes in this
    // mode too.
    const auto rated = [](const char *name, const char *amount, const char *rate) {
        QStringList row = itemRow(QString::fromUtf8(name), QString::fromUtf8(amount));
        row.append(QString::fromUtf8(rate));
        return row;
    };
    // Each line is divided by its own rate: 3000 / 1.13 + 6000 / 1.06 = 2654.86726 + 5660.37736 =
    // 8315.24462. Adding 5450 / 1.09 = 5000 would pass 10000, so the third line starts a new
    // invoice. A rate may be written as a percentage or as a fraction.
    const SalesList list = makeList({captionRow(), rated("甲", "3000", "13%"),
                                     rated("乙", "6000", "0.06"), rated("丙", "5450", "9%")});
    Run run;
    run.taxMode = TaxMode::PerLineRates;
    run.exportList(list, header(QStringLiteral("甲公司")), ScriptedClock({May23}), batchExport());

    const QString folder = run.programDir() + QStringLiteral("/开票软件自动导入数据/DataIN");
    QStringList lines =
        summary(folder, 2,
                {QStringLiteral("第1份发票共2条数据，总金额(不含税)为：8315.24462元"),
                 QStringLiteral("第2份发票共1条数据，总金额(不含税)为：5000.00000元")})
            .split(u'\r');
    // In this mode the summary has one more line, naming the way of taxing, right after the number
    // of files.
    lines.insert(3, QStringLiteral("计税方式：按每行税率"));
    QCOMPARE(run.messenger.described().last(), lines.join(u'\r'));
    QCOMPARE(run.result.files.size(), 2);
    const QStringList second = leafTexts(readFile(run.result.files.last()));
    QCOMPARE(valuesOf(second, QStringLiteral("Je")),
             QStringList{QStringLiteral("5000.000000000000000")});
    // The rate typed as "9%" is written to the file as a fraction.
    QCOMPARE(valuesOf(second, QStringLiteral("Slv")), QStringList{QStringLiteral("0.09")});
}

QTEST_GUILESS_MAIN(ExportCommandTest)
#include "export_command_test.moc"
