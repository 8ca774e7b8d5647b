// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include <QRegularExpression>
#include <QTest>

using namespace kpxml;
using namespace kpxml::cli;
using namespace Qt::StringLiterals;

class CliOptionsTest : public QObject
{
    Q_OBJECT

private slots:
    // Every header field has its own option with a setter of its own, all alike: a setter that
    // writes the neighbour's field would put, say, the reviewer's name where the payee's goes in
    // every invoice. Each value here is different, so any crossed wire shows.
    void testExportOptionsReachTheirOwnFields()
    {
        const ParseResult parsed = parseArguments({
            u"export"_s,
            u"清单.xlsx"_s,
            u"--buyer"_s,
            u"购方名称"_s,
            u"--tax-number"_s,
            u"91110000"_s,
            u"--bank-account=工行 123"_s,
            u"--address-phone"_s,
            u"北京 010-1"_s,
            u"--remarks"_s,
            u"备注文字"_s,
            u"--reviewer"_s,
            u"复核甲"_s,
            u"--payee"_s,
            u"收款乙"_s,
            u"--code-version"_s,
            u"33.0"_s,
            u"--tax-flag"_s,
            u"0"_s,
            u"--limit"_s,
            u"10000"_s,
            u"--mode"_s,
            u"auto"_s,
            u"--root=/输出"_s,
            u"--indent"_s,
            u"--factor"_s,
            u"--from-register"_s,
            u"--register"_s,
            u"service=kpxml"_s,
        });
        QVERIFY2(parsed.options, qPrintable(parsed.error));
        const Options &o = *parsed.options;
        QCOMPARE(o.command, Command::Export);
        QCOMPARE(o.workbook, u"清单.xlsx"_s);
        QCOMPARE(o.header.buyerName, u"购方名称"_s);
        QCOMPARE(o.header.buyer.taxNumber, u"91110000"_s);
        QCOMPARE(o.header.buyer.bankAccount, u"工行 123"_s);
        QCOMPARE(o.header.buyer.addressPhone, u"北京 010-1"_s);
        QCOMPARE(o.header.remarks, u"备注文字"_s);
        QCOMPARE(o.header.buyer.reviewer, u"复核甲"_s);
        QCOMPARE(o.header.buyer.payee, u"收款乙"_s);
        QCOMPARE(o.header.codeVersion, u"33.0"_s);
        QCOMPARE(o.header.taxFlag, 0);
        QCOMPARE(o.header.limitText, u"10000"_s);
        QVERIFY(o.automaticMode);
        QCOMPARE(o.format, ExportFormat::Xml);
        QCOMPARE(o.root, u"/输出"_s);
        QVERIFY(o.indented);
        QCOMPARE(o.taxMode, std::optional(TaxMode::Factor));
        QVERIFY(o.fromRegister);
        QCOMPARE(o.registerConnection, std::optional(u"service=kpxml"_s));
    }

    // Each command's part of the usage names every option the command takes (in its list or its
    // synopsis), and names no option that the command would refuse as unknown.
    void testUsageNamesExactlyTheOptionsTaken_data()
    {
        QTest::addColumn<Command>("command");
        QTest::newRow("read") << Command::Read;
        QTest::newRow("export") << Command::Export;
        QTest::newRow("init-db") << Command::InitDb;
        QTest::newRow("copy-register") << Command::CopyRegister;
    }
    void testUsageNamesExactlyTheOptionsTaken()
    {
        QFETCH(Command, command);
        const QString usage = commandUsage(command);
        QVERIFY(usageText().contains(usage));
        QStringList named;
        static const QRegularExpression optionName(u"--[a-z][a-z-]*"_s);
        for (const QRegularExpressionMatch &m : optionName.globalMatch(usage))
            named.append(m.captured());
        named.removeDuplicates();
        QStringList taken = optionNames(command);
        QVERIFY(!taken.isEmpty());
        named.sort();
        taken.sort();
        QCOMPARE(named, taken);
    }
};

QTEST_APPLESS_MAIN(CliOptionsTest)
#include "cli_options_test.moc"
