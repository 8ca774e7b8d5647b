// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "buyers/buyer_register.h"
#include "buyers/register_file.h"
#include "export/export_command.h"
#include "import/import_command.h"
#include "model/clock.h"
#include "model/invoice_header.h"
#include "model/sales_list.h"
#include "support/files_under.h"
#include "support/gbk_text.h"
#include "support/recording_messenger.h"
#include "support/test_data.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace kpxml;
using kpxml::test::sampleWorkbook;

namespace {

// exitCode keeps its -1 when the program did not start or did not end within the minute that run()
// waits, so a check for any real exit code fails.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Every file under root, by path relative to root, with its bytes. The minute in file names and
// the day folder are replaced, so that two exports a minute apart compare equal.
QMap<QString, QByteArray> filesWithBytesUnder(const QString &root)
{
    // A QMap is ordered by key, so two exports compare equal whatever order the folders were
    // walked in.
    QMap<QString, QByteArray> files;
    // rel is a copy on purpose: the file is opened under its real name first, and the name is
    // changed afterwards to serve as the key.
    for (QString rel : test::filesUnder(root)) {
        QFile f(QDir(root).filePath(rel));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Twelve digits between a hyphen and 第 are the minute: -202603041205第 becomes -<time>第.
        // Other digits in the name stay and are compared.
        rel.replace(QRegularExpression(QStringLiteral("-\\d{12}第")), QStringLiteral("-<time>第"));
        // A folder such as 2026年03月04日 becomes <day>, so an export that runs past midnight does
        // not break the comparison.
        rel.replace(QRegularExpression(QStringLiteral("\\d{4}年\\d{2}月\\d{2}日")),
                    QStringLiteral("<day>"));
        files.insert(rel, f.readAll());
    }
    return files;
}

} // namespace

// All tests share one copy of the program in one folder. init() clears the register there before
// each test; a test that puts anything else beside the program, as testRateMode() does with
// kpxml.ini, has to remove it itself.
class CliTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_programDir;
    QString m_cli; // a copy of kpxml-cli in its own folder: the register beside it is the test's

    // Starts the program and waits for its end. inChild, when given, runs in the child process
    // after the fork and before the program replaces it, so limits, signal settings, user and
    // descriptors set there hold for the program and leave the test process alone. It should keep
    // to simple system calls, as only those are allowed between fork and exec.
    Run run(const QStringList &args, const std::function<void()> &inChild = {})
    {
        QProcess p;
#ifdef Q_OS_UNIX
        // setChildProcessModifier() exists only on Unix; elsewhere inChild is ignored, and the
        // tests that pass one are compiled for Unix alone.
        if (inChild)
            p.setChildProcessModifier(inChild);
#else
        Q_UNUSED(inChild);
#endif
        p.start(m_cli, args);
        // On this early return the QProcess destructor kills a program that is still running.
        if (!p.waitForFinished(60000))
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    static QString sample()
    {
        return sampleWorkbook(QStringLiteral("销货清单样板.xlsx"));
    }
    // The place where the program itself looks when no other register is named: init-db without
    // options makes this file, and export --from-register reads it.
    QString registerPath() const
    {
        return m_programDir.filePath(QStringLiteral("DBInfo.db"));
    }
    // An unreadable or missing file gives an empty array, the same as an empty file.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A register beside the program holding one buyer.
    void storeBuyer()
    {
        // init-db has to come first, since it makes the file that open() needs. A failed check in
        // this helper returns from the helper alone: the test counts as failed, but its remaining
        // lines still run.
        QCOMPARE(run({QStringLiteral("init-db")}).exitCode, 0);
        BuyerRegister database;
        QVERIFY(database.open(registerPath()));
        // The fields go by position: an empty first field, then name, tax number, bank, address,
        // and the two persons that the invoice shows as Fhr and Skr.
        // testExportFromRegisterTakesTheStoredDetails() looks for these very texts.
        database.append({QString(), QStringLiteral("乙公司"), QStringLiteral("9144X"),
                         QStringLiteral("工行 6222"), QStringLiteral("广州 020-1"),
                         QStringLiteral("复核甲"), QStringLiteral("收款乙")});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_programDir.isValid());
        // kpxml-cli, or kpxml-cli.exe on Windows
        m_cli = m_programDir.filePath(QFileInfo(QStringLiteral(KPXML_CLI_PATH)).fileName());
        QVERIFY(QFile::copy(QStringLiteral(KPXML_CLI_PATH), m_cli));
        // The execute bit for others is for testUnwritableOutputFolder(), which starts this copy
        // under another user when the tests run as root.
        QVERIFY(QFile::setPermissions(
            m_cli, QFile::permissions(m_cli) | QFile::ExeOwner | QFile::ExeOther));
    }
    // Every test starts without a register beside the program.
    void init()
    {
        // The result is ignored because the file is often not there, as before the first test.
        QFile::remove(registerPath());
    }

    // Redirected to a file or a pipe, the output is the same UTF-8 bytes on every system: lines
    // end in LF alone (Windows' C runtime would write CR LF), the Chinese is not turned into the
    // console's code page.
    void testRedirectedOutputIsUtf8Lines()
    {
        // Uses QProcess directly because run() hands back decoded text, and this test is about the
        // raw bytes.
        QProcess p;
        p.start(m_cli, {QStringLiteral("--help")});
        QVERIFY(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput();
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(out.startsWith(QStringLiteral("用法：\n").toUtf8()));
        QVERIFY(!out.contains('\r'));
        // A decoder object remembers whether it met invalid bytes; QString::fromUtf8() would put
        // replacement characters in their place and the error would go unnoticed.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(out);
        QVERIFY(!utf8.hasError());
        QVERIFY(text.contains(QStringLiteral("--buyer")));
    }

    void testReadPrintsTheGrid()
    {
        const Run r = run({QStringLiteral("read"), sample()});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        SalesList list;
        // The expected grid comes from importing the same workbook inside the test, so no cell
        // values are written down here and the sample may change.
        SilentImportView view;
        const ImportResult expected = runImport(sample(), list, view, nullptr);
        QCOMPARE(o.value(u"rowCount").toInt(), list.rowCount());
        QCOMPARE(o.value(u"colCount").toInt(), list.colCount());
        QCOMPARE(o.value(u"status").toString(), expected.statusText);
        const QJsonArray rows = o.value(u"cells").toArray();
        QCOMPARE(rows.size(), list.rowCount());
        // The JSON is an array of rows, each an array of cells, while list.cell() takes the column
        // first and the row second.
        for (int row = 0; row < list.rowCount(); ++row) {
            const QJsonArray cells = rows.at(row).toArray();
            QCOMPARE(cells.size(), list.colCount());
            for (int col = 0; col < list.colCount(); ++col)
                QCOMPARE(cells.at(col).toString(), list.cell(col, row));
        }

        // The summary leaves out the cells but must carry the same status text as the full output.
        const Run s = run({QStringLiteral("read"), sample(), QStringLiteral("--summary")});
        QCOMPARE(s.exitCode, 0);
        const QJsonObject so = QJsonDocument::fromJson(s.out.toUtf8()).object();
        QVERIFY(!so.contains(u"cells"));
        QCOMPARE(so.value(u"status").toString(), expected.statusText);
    }

    // The command line writes the same files as the window's export does for the same input.
    void testExportMatchesTheWindow_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("indent");
        // Two rows cover both modes and both settings of indent, though not each combination of
        // them.
        QTest::newRow("manual") << QStringLiteral("manual") << false;
        QTest::newRow("auto, indented") << QStringLiteral("auto") << true;
    }
    void testExportMatchesTheWindow()
    {
        QFETCH(QString, mode);
        QFETCH(bool, indent);
        QTemporaryDir cliRoot;
        QTemporaryDir windowRoot;
        // The values are chosen to need treatment on the way: the buyer name has spaces around it,
        // and the remarks hold the characters that XML must escape.
        QStringList args{QStringLiteral("export"),       sample(),
                         QStringLiteral("--buyer"),      QStringLiteral(" 甲公司 "),
                         QStringLiteral("--tax-number"), QStringLiteral("91110000"),
                         QStringLiteral("--remarks"),    QStringLiteral("备注&<>"),
                         QStringLiteral("--limit"),      QStringLiteral("10000"),
                         QStringLiteral("--tax-flag"),   QStringLiteral("2"),
                         QStringLiteral("--mode"),       mode,
                         QStringLiteral("--root"),       cliRoot.path()};
        if (indent)
            args << QStringLiteral("--indent");
        const Run r = run(args);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("导出状态：导出成功！\n文件存放路径：")));

        // From here on the same input goes through the import and export functions directly, into
        // a folder of its own. Each value in args has its counterpart in header or ExportSettings;
        // a change to one side has to be made on the other.
        SalesList list;
        SilentImportView importView;
        runImport(sample(), list, importView, nullptr);
        InvoiceHeader header;
        header.buyerName = QStringLiteral(" 甲公司 ");
        header.buyer.taxNumber = QStringLiteral("91110000");
        header.remarks = QStringLiteral("备注&<>");
        header.limitText = QStringLiteral("10000");
        header.taxFlag = 2;
        test::RecordingMessenger messenger;
        // The messenger gives prepared answers where the window would ask the user: batchExport()
        // stands against auto, manualExport() against manual.
        messenger.answers = mode == u"auto" ? test::batchExport() : test::manualExport();
        SilentExportView exportView;
        SystemClock clock;
        // The buyer name was put in header with its spaces. trimmed() takes them off, and the
        // program has to do the same with its option for the files to match.
        runExport(list, header.trimmed(), ExportSettings{ProgramFolder(windowRoot.path()), indent},
                  clock, messenger, exportView);

        const auto cliFiles = filesWithBytesUnder(cliRoot.path());
        // Checked before the comparison, because two empty maps would be equal too.
        QVERIFY(!cliFiles.isEmpty());
        QCOMPARE(cliFiles, filesWithBytesUnder(windowRoot.path()));
        // The last message the window's export shows is its summary, and the program prints that
        // same text. It names the output folder, so the one root is exchanged for the other before
        // comparing.
        QString summary = messenger.shown.constLast().text;
        summary.replace(QDir::toNativeSeparators(windowRoot.path()),
                        QDir::toNativeSeparators(cliRoot.path()));
        // The message breaks its lines with CR, the program with LF; the program also ends the
        // last line, hence the LF added below.
        summary.replace(QChar(u'\r'), QChar(u'\n'));
        QCOMPARE(r.out, summary + u'\n');
    }

    void testExitCodes_data()
    {
        // The rows separate two kinds of failure: 1 when the command was understood but could not
        // be carried out, 2 when the command line itself is wrong. An empty stderrStart still asks
        // for some message, only not for a certain one.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrStart");
        // Most rows pass a workbook that can be read, so the exit code comes from the fault the
        // row is named after.
        const QString wb = sample();
        QTest::newRow("missing workbook")
            << QStringList{QStringLiteral("read"), QStringLiteral("/nonexistent/x.xlsx")} << 1
            << QString();
        // A buyer name of two spaces counts as empty once trimmed.
        QTest::newRow("failed check writes nothing")
            << QStringList{QStringLiteral("export"),  wb,
                           QStringLiteral("--buyer"), QStringLiteral("  "),
                           QStringLiteral("--mode"),  QStringLiteral("manual")}
            << 1 << QStringLiteral("购方名称不能为空");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("read"), wb, QStringLiteral("--frobnicate")} << 2
            << QString();
        QTest::newRow("missing value")
            << QStringList{QStringLiteral("export"), wb, QStringLiteral("--buyer")} << 2
            << QString();
        // Other tests pass 10000 to this option and succeed; 5000 is a number too, but not one of
        // the values accepted.
        QTest::newRow("limit not offered")
            << QStringList{QStringLiteral("export"),  wb,
                           QStringLiteral("--buyer"), QStringLiteral("甲"),
                           QStringLiteral("--mode"),  QStringLiteral("auto"),
                           QStringLiteral("--limit"), QStringLiteral("5000")}
            << 2 << QString();
        QTest::newRow("mode required")
            << QStringList{QStringLiteral("export"), wb, QStringLiteral("--buyer"),
                           QStringLiteral("甲")}
            << 2 << QString();
        QTest::newRow("no command") << QStringList{} << 2 << QString();
        QTest::newRow("both rate modes")
            << QStringList{QStringLiteral("read"), wb, QStringLiteral("--rates"),
                           QStringLiteral("--factor")}
            << 2 << QStringLiteral("--rates 和 --factor 只能选一个");
    }
    void testExitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrStart);
        // The export rows pass no --root, so a file written by mistake could land beside the
        // program. The names in that folder are compared before and after the run to show that
        // nothing was added or removed.
        const QDir dir(m_programDir.path());
        const QStringList before = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(!r.err.isEmpty());
        if (!stderrStart.isEmpty())
            QVERIFY2(r.err.startsWith(stderrStart), qPrintable(r.err));
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    void testHelp()
    {
        const Run r = run({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(QStringLiteral("kpxml-cli export")));
        // The option is also the failure message, so a failed check says which word the help
        // lacks.
        for (const char *option : {"--rates", "--factor", "kpxml.ini"})
            QVERIFY2(r.out.contains(QLatin1String(option)), option);
    }

    // The rate mode: --rates and --factor choose it; without either, kpxml.ini beside the
    // program does, as the window's check box left it.
    void testRateMode_data()
    {
        QTest::addColumn<QStringList>("options");
        // iniPerLine says whether kpxml.ini is written with the setting on, perLine which mode the
        // run must then use. In the row for --factor the two differ, which shows that the option
        // beats the file.
        QTest::addColumn<bool>("iniPerLine");
        QTest::addColumn<bool>("perLine");
        QTest::newRow("--rates") << QStringList{QStringLiteral("--rates")} << false << true;
        QTest::newRow("--factor wins over the file")
            << QStringList{QStringLiteral("--factor")} << true << false;
        QTest::newRow("the file") << QStringList{} << true << true;
        QTest::newRow("no setting") << QStringList{} << false << false;
    }
    void testRateMode()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, iniPerLine);
        QFETCH(bool, perLine);
        const QString ini = m_programDir.filePath(QStringLiteral("kpxml.ini"));
        // Removed before the test as well as after it, because init() clears only the register and
        // the row without a setting needs the file to be absent.
        QFile::remove(ini);
        if (iniPerLine) {
            // f is closed at the end of this block, so the text is on disk before the program
            // starts.
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[export]\nperLineRates=true\n");
        }
        const QString workbook = sampleWorkbook(QStringLiteral("销货清单样板-按每行税率.xlsx"));
        QTemporaryDir root;
        const Run r =
            run(QStringList{QStringLiteral("export"), workbook, QStringLiteral("--buyer"),
                            QStringLiteral("甲公司"), QStringLiteral("--mode"),
                            QStringLiteral("auto"), QStringLiteral("--limit"),
                            QStringLiteral("10000"), QStringLiteral("--root"), root.path()}
                + options);
        // read gets the same options as export, so both commands must arrive at the same mode by
        // the same rule.
        const Run read = run(
            QStringList{QStringLiteral("read"), workbook, QStringLiteral("--summary")} + options);
        // Stands before the checks on purpose: a failing QCOMPARE returns at once and would leave
        // the settings file for the tests that follow.
        QFile::remove(ini);

        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        // The summary names the way of calculating only in the per-line mode, so the line must be
        // missing in the other.
        QCOMPARE(r.out.contains(QStringLiteral("\n计税方式：按每行税率\n")), perLine);
        const auto files = filesWithBytesUnder(root.path());
        QCOMPARE(files.size(), 1);
        // 2260 at 13 %: 2000 without tax; at 1.17 it is not.
        QCOMPARE(files.first().contains("<Je>2000.000000000000000</Je>"), perLine);
        QCOMPARE(files.first().contains("<Slv>0.13</Slv>"),
                 true); // the sheet's text and the fraction agree here
        // The total with tax is 9780 in both modes. With the one factor, the total without tax is
        // 9780 / 1.17 = 8358.974; with each line divided by its own rate, the lines add up to
        // 9000.
        QCOMPARE(QJsonDocument::fromJson(read.out.toUtf8()).object().value(u"status").toString(),
                 perLine ? QStringLiteral("已导入4行，总金额9000.000(不含税)/9780.000(含税)元")
                         : QStringLiteral("已导入4行，总金额8358.974(不含税)/9780.000(含税)元"));
    }

    void testInitDbCreatesTheRegister()
    {
        const Run r = run({QStringLiteral("init-db")});
        QCOMPARE(r.exitCode, 0);
        BuyerRegister database;
        const OpenResult opened = database.open(registerPath());
        // OpenResult converts to bool and carries the reason, which becomes the failure message.
        QVERIFY2(opened, qPrintable(opened.reason));
        QCOMPARE(database.buyerNames(), QStringList());
    }

    void testInitDbKeepsAnExistingRegister()
    {
        QCOMPARE(run({QStringLiteral("init-db")}).exitCode, 0);
        // The register holds no buyer whose loss would show, so the whole file is compared byte
        // for byte.
        const QByteArray created = readAll(registerPath());
        const Run r = run({QStringLiteral("init-db")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());
        QCOMPARE(readAll(registerPath()), created);
    }

    void testExportFromRegisterTakesTheStoredDetails()
    {
        storeBuyer();
        QTemporaryDir root;
        // No tax number or other detail is given on the command line, so what the invoice shows of
        // the buyer must come from the register.
        const Run r = run({QStringLiteral("export"), sample(), QStringLiteral("--buyer"),
                           QStringLiteral("乙公司"), QStringLiteral("--from-register"),
                           QStringLiteral("--mode"), QStringLiteral("auto"),
                           QStringLiteral("--root"), root.path()});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const auto files = filesWithBytesUnder(root.path());
        QCOMPARE(files.size(), 1);
        const QByteArray bytes = files.first();
        for (const QString &field :
             {QStringLiteral("<Gfsh>9144X</Gfsh>"), QStringLiteral("<Gfyhzh>工行 6222</Gfyhzh>"),
              QStringLiteral("<Gfdzdh>广州 020-1</Gfdzdh>"), QStringLiteral("<Fhr>复核甲</Fhr>"),
              QStringLiteral("<Skr>收款乙</Skr>")})
            QVERIFY2(bytes.contains(test::toGbk(field)), qPrintable(field));
    }

    void testExportFromRegisterRefusesAnUnknownBuyer()
    {
        // The register exists and holds another buyer, so the refusal comes from the unknown name
        // and not from a missing register.
        storeBuyer();
        QTemporaryDir root;
        const Run r = run({QStringLiteral("export"), sample(), QStringLiteral("--buyer"),
                           QStringLiteral("丙公司"), QStringLiteral("--from-register"),
                           QStringLiteral("--mode"), QStringLiteral("auto"),
                           QStringLiteral("--root"), root.path()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());
        // The refusal has to come before the first file is written.
        QCOMPARE(filesWithBytesUnder(root.path()).size(), 0);
    }

#ifdef Q_OS_UNIX
    // A disk that fills up during the export, played by a limit on the size of any file the
    // program writes: the export ends with failure, says why, and leaves no file behind.
    void testWriteFailureNamesTheReason()
    {
        QTemporaryDir root;
        const Run r = run({QStringLiteral("export"), sample(), QStringLiteral("--buyer"),
                           QStringLiteral("甲公司"), QStringLiteral("--mode"),
                           QStringLiteral("auto"), QStringLiteral("--root"), root.path()},
                          [] {
                              // Ignored, the signal leaves the failing write to report EFBIG.
                              std::signal(SIGXFSZ, SIG_IGN);
                              // Soft and hard limit are both 512 bytes, less than the invoice file
                              // needs, so the write breaks off partway. Limits and ignored signals
                              // both survive the exec. The limit concerns regular files and not
                              // pipes, so the message on standard error still arrives whole.
                              const rlimit limit{512, 512};
                              setrlimit(RLIMIT_FSIZE, &limit);
                          });
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("写入失败（文件超出系统允许的大小）")),
                 qPrintable(r.err));
        // The part written before the limit must be gone as well.
        QCOMPARE(filesWithBytesUnder(root.path()).size(), 0);
    }

    // `read` writing into a pipe whose reader has gone (`kpxml-cli read ... | head`) ends with the
    // exit code of a failed write and says nothing, as the signal's default would have it killed;
    // a full disk is a failure like any other and is named.
    void testReadIntoAFailingOutput_data()
    {
        QTest::addColumn<bool>("closedPipe");
        QTest::addColumn<QString>("message");
        QTest::newRow("pipe without reader") << true << QString();
        QTest::newRow("full disk") << false << QStringLiteral("无法写入标准输出（磁盘空间不足）\n");
    }

    void testReadIntoAFailingOutput()
    {
        QFETCH(bool, closedPipe);
        QFETCH(QString, message);

        // The plus sign turns each lambda into a plain function pointer. Two lambdas have
        // different types, and the conditional operator needs one type for both branches.
        const auto output = closedPipe ? +[] {
            int ends[2];
            // QProcess has already set up the child's standard output when this runs, so dup2()
            // replaces it. With the only read end closed, the first write to the pipe fails.
            if (pipe(ends) != 0 || close(ends[0]) != 0 || dup2(ends[1], STDOUT_FILENO) < 0)
                _exit(99);
            close(ends[1]);
        } : +[] {
            // Linux's /dev/full opens normally and refuses each write as a full disk would.
            const int full = open("/dev/full", O_WRONLY);
            if (full < 0 || dup2(full, STDOUT_FILENO) < 0)
                _exit(99);
            close(full);
        };
        const Run r = run({QStringLiteral("read"), sample()}, [output] {
            // An ignored signal stays ignored across exec, so the default is set explicitly in
            // case the test process was started with SIGPIPE ignored.
            std::signal(SIGPIPE, SIG_DFL); // as a shell starts it
            output();
        });
        QCOMPARE(r.exitCode, 1);
        // The whole text is compared: for the pipe without reader, standard error must be empty.
        QCOMPARE(r.err, message);
    }

    // An output folder the program may not write to: the export ends with failure, says why,
    // and writes nothing. Run as an unprivileged user when the tests run as root, whom folder
    // permissions do not stop.
    void testUnwritableOutputFolder()
    {
        QTemporaryDir root;
        // Nobody gets the write bit, the owner included, while reading and entering stay allowed
        // to others, because the program may run as another user.
        QVERIFY(QFile::setPermissions(root.path(),
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                          | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
        // A QTemporaryDir is open to its owner alone; without these bits the other user could not
        // reach the program to start it.
        QVERIFY(QFile::setPermissions(m_programDir.path(),
                                      QFile::permissions(m_programDir.path()) | QFile::ReadOther
                                          | QFile::ExeOther));
        // The unprivileged run reads its workbook from a copy it may read: the checkout may lie
        // in a folder only its owner can enter (/root).
        QTemporaryDir input;
        const QString workbook = input.filePath(QStringLiteral("销货清单样板.xlsx"));
        QVERIFY(QFile::copy(sample(), workbook));
        QVERIFY(QFile::setPermissions(
            input.path(), QFile::permissions(input.path()) | QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(workbook, QFile::permissions(workbook) | QFile::ReadOther));
        const Run r = run({QStringLiteral("export"), workbook, QStringLiteral("--buyer"),
                           QStringLiteral("甲公司"), QStringLiteral("--mode"),
                           QStringLiteral("manual"), QStringLiteral("--root"), root.path()},
                          [] {
                              // The group has to change first: once setuid() has given up root,
                              // setgid() would be refused. When the tests do not run as root,
                              // nothing changes and the folder's permissions already stop the
                              // program.
                              if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                                  _exit(99);
                          });
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("（没有写入权限）")), qPrintable(r.err));
        // Folders are listed too, so not even an empty subfolder may be left.
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // An installed kpxml-cli (a folder its user cannot write) keeps its data in the user's
    // folders: the first run makes the register and says so once; the export goes under the
    // documents folder. As root, run as an unprivileged user, whom folder permissions stop.
    void testInstalledRunUsesTheUsersFolders()
    {
        const uid_t nobody = 65534;
        const bool root = geteuid() == 0;
        QTemporaryDir installed;
        QTemporaryDir home;
        const QString cli = installed.filePath(QStringLiteral("kpxml-cli"));
        QVERIFY(QFile::copy(m_cli, cli));
        QTemporaryDir input;
        const QString workbook = input.filePath(QStringLiteral("销货清单样板.xlsx"));
        QVERIFY(QFile::copy(sample(), workbook));
        // No write bit, not even for the owner: that is what makes the folder look installed to
        // the program.
        const auto readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(cli, readable));
        // Comes after the copy is in place, since the folder takes no new files from an ordinary
        // user after this.
        QVERIFY(QFile::setPermissions(installed.path(), readable));
        QVERIFY(QFile::setPermissions(input.path(), readable));
        QVERIFY(QFile::setPermissions(workbook, QFile::ReadOwner | QFile::ReadOther));
        // The home folder was made by root and is open to its owner alone, so the unprivileged
        // user must own it to create the register and the export in it.
        if (root)
            QCOMPARE(chown(QFile::encodeName(home.path()).constData(), nobody, nobody), 0);

        // Does not use run(), because it needs an environment and a program folder of its own.
        // Both calls below share the same home, so the second finds what the first made.
        const auto runInstalled = [&] {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), home.path());
            // These variables would take precedence over HOME and lead the program to the real
            // user's folders.
            env.remove(QStringLiteral("XDG_CONFIG_HOME"));
            env.remove(QStringLiteral("XDG_DATA_HOME"));
            p.setProcessEnvironment(env);
            p.setChildProcessModifier([root, nobody] {
                if (root && (setgid(nobody) != 0 || setuid(nobody) != 0))
                    _exit(99);
            });
            // Neither --root nor --register is given, so the program has to choose both places
            // itself.
            p.start(cli,
                    {QStringLiteral("export"), workbook, QStringLiteral("--buyer"),
                     QStringLiteral("甲公司"), QStringLiteral("--mode"), QStringLiteral("manual")});
            p.waitForFinished(60000);
            return Run{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                       QString::fromUtf8(p.readAllStandardError())};
        };
        const QString made = home.path() + QStringLiteral("/.local/share/kpxml/DBInfo.db");

        const Run first = runInstalled();
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        // The notice goes to standard error although the run succeeded, and it must be the only
        // thing there.
        QCOMPARE(first.err.trimmed(), QStringLiteral("已新建空的购方信息库：") + made);
        QVERIFY(QFileInfo(made).isFile());
        const QString output = home.path() + QStringLiteral("/Documents/kpxml");
        QVERIFY2(first.out.contains(output + QStringLiteral("/开票软件手工导入数据/甲公司")),
                 qPrintable(first.out));
        QVERIFY(!kpxml::test::filesUnder(output).isEmpty());
        // The register and everything the export made are the user's alone, whatever the umask.
        const auto othersMay = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // The list starts with the register, its folder and the top of the output; the loop adds
        // each file and folder below. One group or other bit on any of them fails the check.
        QStringList privateOnes{made, QFileInfo(made).absolutePath(), output};
        for (QDirIterator it(output, QDir::AllEntries | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            privateOnes.append(it.next());
        for (const QString &path : privateOnes)
            QVERIFY2(!(QFile::permissions(path) & othersMay), qPrintable(path));
        // The program's folder must hold the program alone. As an unprivileged run could not have
        // written there, this also shows that the preparation held.
        QCOMPARE(QDir(installed.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("kpxml-cli")});

        const Run second = runInstalled();
        // The owner's write bit comes back so that QTemporaryDir can delete the folder's contents.
        // It stands ahead of the checks, which return when they fail.
        QFile::setPermissions(installed.path(), readable | QFile::WriteOwner);
        QCOMPARE(second.exitCode, 0);
        // The register now exists, so the notice of the first run must not come again.
        QCOMPARE(second.err, QString());
    }
#endif
};

QTEST_GUILESS_MAIN(CliTest)
#include "cli_test.moc"
