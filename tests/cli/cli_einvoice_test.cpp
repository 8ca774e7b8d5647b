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
using namespace Qt::StringLiterals;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

QString platformTemplate()
{
    return testData(u"einvoice/platform.xlsx"_s);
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
    std::optional<QTemporaryDir> m_root;

    Run run(QStringList args)
    {
        args += {u"--root"_s, m_root->path()};
        QProcess p;
        p.start(QStringLiteral(KPXML_CLI_PATH), args);
        if (!p.waitForFinished(60000))
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    static QStringList einvoice(const QStringList &more)
    {
        return QStringList{u"export"_s,   ratesSample(), u"--format"_s,
                           u"einvoice"_s, u"--buyer"_s,  u"甲公司"_s}
        + more;
    }

private slots:
    void init()
    {
        m_root.emplace();
        QVERIFY(m_root->isValid());
    }

    void testPrintsTheSummaryAndEveryPath()
    {
        const Run r =
            run(einvoice({u"--template"_s, platformTemplate(), u"--invoice-type"_s,
                          u"增值税专用发票"_s, u"--tax-number"_s, u"91110108MA01ABCD2X"_s}));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.constFirst(), u"导出状态：导出成功！"_s);
        QVERIFY(lines.contains(u"发票数量：共计1份（增值税专用发票）"_s));
        const QStringList written = test::filesUnder(m_root->path());
        QCOMPARE(written.size(), 1);
        QVERIFY(written.constFirst().startsWith(u"数电批量开票文件/甲公司-数电批量开票-"_s));
        // Every written file on a line of its own, as a path a script can use.
        QVERIFY(lines.contains(QDir(m_root->path()).filePath(written.constFirst())));
    }

    void testRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrStart");

        const QString tpl = platformTemplate();
        QTest::newRow("special invoice without tax number")
            << einvoice({u"--template"_s, tpl, u"--invoice-type"_s, u"增值税专用发票"_s}) << 1
            << u"增值税专用发票必须填写购买方纳税人识别号"_s;
        QTest::newRow("template missing")
            << einvoice({u"--template"_s, u"/nonexistent/模板.xlsx"_s}) << 1 << QString();
        QTest::newRow("no template") << einvoice({}) << 2 << u"--format einvoice 需要 --template"_s;
        QTest::newRow("mode is for the xml")
            << einvoice({u"--template"_s, tpl, u"--mode"_s, u"auto"_s}) << 2
            << u"--format einvoice 不用 --mode"_s;
        QTest::newRow("unknown invoice type")
            << einvoice({u"--template"_s, tpl, u"--invoice-type"_s, u"专票"_s}) << 2
            << u"--invoice-type 只能是 普通发票 或 增值税专用发票"_s;
        QTest::newRow("unknown format")
            << QStringList{u"export"_s,  ratesSample(), u"--format"_s, u"pdf"_s,
                           u"--buyer"_s, u"甲"_s,       u"--mode"_s,   u"auto"_s}
            << 2 << u"--format 只能是 xml 或 einvoice"_s;
        QTest::newRow("template without einvoice")
            << QStringList{u"export"_s, ratesSample(), u"--buyer"_s,    u"甲"_s,
                           u"--mode"_s, u"auto"_s,     u"--template"_s, tpl}
            << 2 << u"--template 和 --invoice-type 只能与 --format einvoice 一起使用"_s;
    }
    void testRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrStart);
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(!r.err.isEmpty());
        QVERIFY2(r.err.startsWith(stderrStart), qPrintable(r.err));
        QCOMPARE(test::filesUnder(m_root->path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(CliEinvoiceTest)
#include "cli_einvoice_test.moc"
