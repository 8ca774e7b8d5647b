// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include <QRegularExpression>
#include <QTest>

using namespace kpxml;
using namespace kpxml::cli;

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
            QStringLiteral("export"),
            QStringLiteral("清单.xlsx"),
            QStringLiteral("--buyer"),
            QStringLiteral("购方名称"),
            QStringLiteral("--tax-number"),
            QStringLiteral("91110000"),
            QStringLiteral("--bank-account=工行 123"),
            QStringLiteral("--address-phone"),
            QStringLiteral("北京 010-1"),
            QStringLiteral("--remarks"),
            QStringLiteral("备注文字"),
            QStringLiteral("--reviewer"),
            QStringLiteral("复核甲"),
            QStringLiteral("--payee"),
            QStringLiteral("收款乙"),
            QStringLiteral("--code-version"),
            QStringLiteral("33.0"),
            QStringLiteral("--tax-flag"),
            QStringLiteral("0"),
            QStringLiteral("--limit"),
            QStringLiteral("10000"),
            QStringLiteral("--mode"),
            QStringLiteral("auto"),
            QStringLiteral("--root=/输出"),
            QStringLiteral("--indent"),
            QStringLiteral("--factor"),
            QStringLiteral("--from-register"),
            QStringLiteral("--register"),
            QStringLiteral("service=kpxml"),
        });
        QVERIFY2(parsed.options, qPrintable(parsed.error));
        const Options &o = *parsed.options;
        QCOMPARE(o.command, Command::Export);
        QCOMPARE(o.workbook, QStringLiteral("清单.xlsx"));
        QCOMPARE(o.header.buyerName, QStringLiteral("购方名称"));
        QCOMPARE(o.header.buyer.taxNumber, QStringLiteral("91110000"));
        QCOMPARE(o.header.buyer.bankAccount, QStringLiteral("工行 123"));
        QCOMPARE(o.header.buyer.addressPhone, QStringLiteral("北京 010-1"));
        QCOMPARE(o.header.remarks, QStringLiteral("备注文字"));
        QCOMPARE(o.header.buyer.reviewer, QStringLiteral("复核甲"));
        QCOMPARE(o.header.buyer.payee, QStringLiteral("收款乙"));
        QCOMPARE(o.header.codeVersion, QStringLiteral("33.0"));
        QCOMPARE(o.header.taxFlag, 0);
        QCOMPARE(o.header.limitText, QStringLiteral("10000"));
        QVERIFY(o.automaticMode);
        QCOMPARE(o.format, ExportFormat::Xml);
        QCOMPARE(o.root, QStringLiteral("/输出"));
        QVERIFY(o.indented);
        QCOMPARE(o.taxMode, std::optional(TaxMode::Factor));
        QVERIFY(o.fromRegister);
        QCOMPARE(o.registerConnection, std::optional(QStringLiteral("service=kpxml")));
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
        static const QRegularExpression optionName(QStringLiteral("--[a-z][a-z-]*"));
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
