// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/tax_rate.h"

#include <QTest>

using namespace kpxml;

// Checks how tax rates are read from cell text, how an amount is freed of its tax, and which of
// two takers accepts a rate. The reading test is table-driven: Qt Test runs the _data slot first,
// then the slot of the same name once per row, which fetches its values by column name. A TaxRate
// is built here from whole thousandths, so 130 is 13% and 15 is 1.5%. The remaining tests state
// their inputs inline and share no state.
class TaxRateTest : public QObject
{
    Q_OBJECT

private slots:
    // Every accepted form once and every accepted rate once, with the Slv the invoice carries;
    // an empty slv means the text is refused.
    void testReadsRateCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("slv");
        const QString dot = QStringLiteral(".");
        const QString comma = QStringLiteral(",");
        // The values must be streamed in the order of the addColumn calls. All three are QString,
        // so Qt's type check would not notice two of them swapped.
        const auto row = [](const char *name, const QString &text, const QString &sep,
                            const char *slv) {
            QTest::newRow(name) << text << sep << QString::fromLatin1(slv);
        };
        row("percent", QStringLiteral("13%"), dot, "0.13");
        row("percent after a blank", QStringLiteral(" 13 %\t"), dot, "0.13");
        row("full-width percent", QStringLiteral("9％"), dot, "0.09");
        row("fraction", QStringLiteral("0.06"), dot, "0.06");
        row("fraction without zero", QStringLiteral(".05"), dot, "0.05");
        row("fraction with trailing zero", QStringLiteral("0.030"), dot, "0.03");
        row("one and a half percent", QStringLiteral("1.5%"), dot, "0.015");
        row("one and a half as fraction", QStringLiteral("0.015"), dot, "0.015");
        row("one percent", QStringLiteral("1%"), dot, "0.01");
        row("older 17", QStringLiteral("0.17"), dot, "0.17");
        row("older 16", QStringLiteral("16%"), dot, "0.16");
        row("older 11", QStringLiteral("11%"), dot, "0.11");
        // The expected text has at least two decimals unless the rate is zero: 0.1 becomes 0.10,
        // 0.030 above becomes 0.03, and 1.5% needs three.
        row("older 10", QStringLiteral("0.1"), dot, "0.10");
        row("zero", QStringLiteral("0"), dot, "0");
        row("zero percent", QStringLiteral("0%"), dot, "0");
        row("exempt", QStringLiteral("免税"), dot, "0");
        row("not levied", QStringLiteral("不征税"), dot, "0");
        row("comma locale", QStringLiteral("0,13"), comma, "0.13");
        row("typed with a dot in a comma locale", QStringLiteral("0.09"), comma, "0.09");

        row("empty", QString(), dot, "");
        row("blank", QStringLiteral("  "), dot, "");
        row("not a rate", QStringLiteral("13.5%"), dot, "");
        // Without the sign a number is a fraction, so 13 would mean 1300%.
        row("percent number without the sign", QStringLiteral("13"), dot, "");
        row("negative", QStringLiteral("-13%"), dot, "");
        row("exponent", QStringLiteral("1.3E-01"), dot, "");
        row("two separators", QStringLiteral("0.1.3"), dot, "");
        row("percent sign only", QStringLiteral("%"), dot, "");
        row("words", QStringLiteral("13%税率"), dot, "");
        // Twenty nines exceed a 64-bit integer, so this must end as a refusal and not wrap round
        // to some listed rate.
        row("huge", QStringLiteral("99999999999999999999%"), dot, "");
    }
    void testReadsRateCells()
    {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QFETCH(QString, slv);
        const std::optional<TaxRate> rate = parseTaxRate(text, sep);
        // A failed QCOMPARE returns from the slot. For a refused row this comparison is the whole
        // test.
        QCOMPARE(rate.has_value(), !slv.isEmpty());
        if (rate)
            QCOMPARE(slvText(*rate), slv);
    }

    void testDivisorIsTheNearestExtended()
    {
        QCOMPARE(rateDivisor(TaxRate{0}), Extended(1));
        // Exact results where the decimal quotient is whole (113 / 1.13, 101.5 / 1.015).
        QCOMPARE(static_cast<double>(withoutTaxAt(Extended(113), TaxRate{130})), 100.0);
        QCOMPARE(static_cast<double>(withoutTaxAt(Extended(1015) / 10, TaxRate{15})), 100.0);
        // 130 thousandths make the divisor 1 + 0.13, which must equal the number parsed from the
        // text 1.13.
        QCOMPARE(rateDivisor(TaxRate{130}), *tryParseExtended(u"1.13", u"."));
    }

    void testListOfAcceptedRates()
    {
        QCOMPARE(acceptedTaxRatesText(),
                 QStringLiteral("13%、9%、6%、5%、3%、1.5%、1%、0 及 17%、16%、11%、10%"));
        // The platform's list ends before 及 and the four older rates that follow it in the default
        // list.
        QCOMPARE(acceptedTaxRatesText(RateTaker::EinvoicePlatform),
                 QStringLiteral("13%、9%、6%、5%、3%、1.5%、1%、0"));
    }

    // The client takes every rate of the table, the platform only today's.
    void testWhoTakesWhichRate()
    {
        for (const int permille : {130, 90, 60, 50, 30, 15, 10, 0}) {
            QVERIFY(isTakenBy(TaxRate{permille}, RateTaker::InvoicingClient));
            QVERIFY(isTakenBy(TaxRate{permille}, RateTaker::EinvoicePlatform));
        }
        for (const int permille : {170, 160, 110, 100}) {
            QVERIFY(isTakenBy(TaxRate{permille}, RateTaker::InvoicingClient));
            QVERIFY(!isTakenBy(TaxRate{permille}, RateTaker::EinvoicePlatform));
        }
        // 120 is in neither list, so even the client refuses it, although the TaxRate was built
        // without parsing.
        QVERIFY(!isTakenBy(TaxRate{120}, RateTaker::InvoicingClient));
    }
};

QTEST_APPLESS_MAIN(TaxRateTest)
#include "tax_rate_test.moc"
