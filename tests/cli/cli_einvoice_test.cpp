// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/files_under.h"
#include "support/test_data.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kpxml;
using kpxml::test::sampleWorkbook;
using kpxml::test::testData;

namespace {

// Starts the built command-line program as a child process and checks its exit code, both output
// streams and the files it leaves on disk. A fresh temporary root is made before each test
// function and data row; run() adds that root to the arguments and hands back the outcome as a
// Run. One test follows a successful export through to the file it wrote. The table-driven one
// feeds in command lines that must be refused and checks that the root stays empty.
struct Run
{
    // Stays -1 when the program doesn't finish, which matches none of the codes expected here (0,
    // 1 and 2).
    int exitCode = -1;
    QString out;
    QString err;
};

QString platformTemplate()
{
    return testData(QStringLiteral("einvoice/platform.xlsx"));
}

QString ratesSample()
{
    return sampleWorkbook(QStringLiteral("销货清单样板-按每行税率.xlsx"));
}

} // namespace

// kpxml-cli export --format einvoice, end to end through the built program.
class CliEinvoiceTest : public QObject
{
    Q_OBJECT

private:
    // Held in an optional because QTemporaryDir can't be copied; init() has to build a new one in
    // place.
    std::optional<QTemporaryDir> m_root;

    Run run(QStringList args)
    {
        // Refused commands get the root too, so a file written by mistake lands where
        // testRefusals() looks for it.
        args += {QStringLiteral("--root"), m_root->path()};
        QProcess p;
        p.start(QStringLiteral(KPXML_CLI_PATH), args);
        // False after 60 seconds, and also when the program could not be started; either way the
        // caller gets a default Run.
        if (!p.waitForFinished(60000))
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    static QStringList einvoice(const QStringList &more)
    {
        return QStringList{QStringLiteral("export"),   ratesSample(),
                           QStringLiteral("--format"), QStringLiteral("einvoice"),
                           QStringLiteral("--buyer"),  QStringLiteral("甲公司")}
        + more;
    }

private slots:
    void init()
    {
        // emplace() first destroys the previous directory along with its files, so no row sees
        // another's output.
        m_root.emplace();
        QVERIFY(m_root->isValid());
    }

    void testPrintsTheSummaryAndEveryPath()
    {
        const Run r =
            run(einvoice({QStringLiteral("--template"), platformTemplate(),
                          QStringLiteral("--invoice-type"), QStringLiteral("增值税专用发票"),
                          QStringLiteral("--tax-number"), QStringLiteral("91110108MA01ABCD2X")}));
        // Compared before the exit code, so that a failing export shows its error text in the test
        // log.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.constFirst(), QStringLiteral("导出状态：导出成功！"));
        QVERIFY(lines.contains(QStringLiteral("发票数量：共计1份（增值税专用发票）")));
        const QStringList written = test::filesUnder(m_root->path());
        QCOMPARE(written.size(), 1);
        // Only the start of the name is checked; the path is relative to the root, which is why it
        // is joined to it again below.
        QVERIFY(written.constFirst().startsWith(
            QStringLiteral("数电批量开票文件/甲公司-数电批量开票-")));
        // Every written file on a line of its own, as a path a script can use (with the
        // system's own separators).
        QVERIFY(lines.contains(
            QDir::toNativeSeparators(QDir(m_root->path()).filePath(written.constFirst()))));
    }

    // Code 1 is expected where the options are acceptable but the export can't go ahead, 2 where
    // the command line itself is wrong.
    void testRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrStart");

        const QString tpl = platformTemplate();
        QTest::newRow("special invoice without tax number")
            << einvoice({QStringLiteral("--template"), tpl, QStringLiteral("--invoice-type"),
                         QStringLiteral("增值税专用发票")})
            << 1 << QStringLiteral("增值税专用发票必须填写购买方纳税人识别号");
        QTest::newRow("template missing")
            << einvoice({QStringLiteral("--template"), QStringLiteral("/nonexistent/模板.xlsx")})
            << 1 << QString();
        QTest::newRow("no template")
            << einvoice({}) << 2 << QStringLiteral("--format einvoice 需要 --template");
        QTest::newRow("mode is for the xml") << einvoice(
            {QStringLiteral("--template"), tpl, QStringLiteral("--mode"), QStringLiteral("auto")})
                                             << 2
                                             << QStringLiteral("--format einvoice 不用 --mode");
        QTest::newRow("unknown invoice type")
            << einvoice({QStringLiteral("--template"), tpl, QStringLiteral("--invoice-type"),
                         QStringLiteral("专票")})
            << 2 << QStringLiteral("--invoice-type 只能是 普通发票 或 增值税专用发票");
        QTest::newRow("unknown format")
            << QStringList{QStringLiteral("export"),   ratesSample(),
                           QStringLiteral("--format"), QStringLiteral("pdf"),
                           QStringLiteral("--buyer"),  QStringLiteral("甲"),
                           QStringLiteral("--mode"),   QStringLiteral("auto")}
            << 2 << QStringLiteral("--format 只能是 xml 或 einvoice");
        // Leaves out --format, which means xml, and gives --mode so that --template is the only
        // thing to object to.
        QTest::newRow("template without einvoice")
            << QStringList{QStringLiteral("export"),     ratesSample(),
                           QStringLiteral("--buyer"),    QStringLiteral("甲"),
                           QStringLiteral("--mode"),     QStringLiteral("auto"),
                           QStringLiteral("--template"), tpl}
            << 2
            << QStringLiteral("--template 和 --invoice-type 只能与 --format einvoice 一起使用");
    }
    void testRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrStart);
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        // Needed besides the next check, since startsWith() accepts any message when a row names
        // no expected text.
        QVERIFY(!r.err.isEmpty());
        QVERIFY2(r.err.startsWith(stderrStart), qPrintable(r.err));
        QCOMPARE(test::filesUnder(m_root->path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(CliEinvoiceTest)
#include "cli_einvoice_test.moc"
