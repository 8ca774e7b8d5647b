// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/decimal_text.h"

#include <QTest>

using namespace kpxml;

// Checks a chain in which digits stay text and are never rounded: readDecimal turns a text into
// digits or refuses it, then withAtMostDecimals and withTwoDecimals write those digits or refuse
// in their turn. testFigures runs once for each row of testFigures_data, and a refusal at either
// stage shows as the same "-". Accepted amounts also go through cents and back through centsText,
// which testCentsText checks on its own with plain numbers.
class DecimalTextTest : public QObject
{
    Q_OBJECT

private slots:
    void testFigures_data();
    void testFigures();
    void testCentsText();
};

// Each text read with "." (and "," where the row says so), then written as quantity or price (at
// most 13 places) and as amount (exactly two); "-" for a refusal.
void DecimalTextTest::testFigures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("amount");

    QTest::newRow("whole") << QStringLiteral("12") << QStringLiteral(".") << QStringLiteral("12")
                           << QStringLiteral("12.00");
    QTest::newRow("trailing zeros kept") << QStringLiteral("2.50") << QStringLiteral(".")
                                         << QStringLiteral("2.50") << QStringLiteral("2.50");
    QTest::newRow("leading zeros dropped") << QStringLiteral("-007.5") << QStringLiteral(".")
                                           << QStringLiteral("-7.5") << QStringLiteral("-7.50");
    QTest::newRow("point first") << QStringLiteral(".25") << QStringLiteral(".")
                                 << QStringLiteral("0.25") << QStringLiteral("0.25");
    QTest::newRow("locale comma") << QStringLiteral("3,75") << QStringLiteral(",")
                                  << QStringLiteral("3.75") << QStringLiteral("3.75");
    // The exponent moves the point six places left, so 1.5 becomes seven decimals: within the 13
    // of a figure, but refused as an amount rather than rounded to 0.00.
    QTest::newRow("exponent small") << QStringLiteral("1.5E-6") << QStringLiteral(".")
                                    << QStringLiteral("0.0000015") << QStringLiteral("-");
    // Fourteen decimals moved by fifteen places leave one place to fill, hence the zero at the end
    // of the whole number.
    QTest::newRow("exponent large")
        << QStringLiteral("1.23456789012346E+15") << QStringLiteral(".")
        << QStringLiteral("1234567890123460") << QStringLiteral("1234567890123460.00");
    QTest::newRow("13 places") << QStringLiteral("0.1234567890123") << QStringLiteral(".")
                               << QStringLiteral("0.1234567890123") << QStringLiteral("-");
    QTest::newRow("14 places refused") << QStringLiteral("0.12345678901234") << QStringLiteral(".")
                                       << QStringLiteral("-") << QStringLiteral("-");
    // Fifteen decimals are cut to 13 because the two dropped are zeros; the zeros within the limit
    // stay.
    QTest::newRow("only zeros beyond 13 go")
        << QStringLiteral("1.500000000000000") << QStringLiteral(".")
        << QStringLiteral("1.5000000000000") << QStringLiteral("1.50");
    QTest::newRow("three places of an amount") << QStringLiteral("10.005") << QStringLiteral(".")
                                               << QStringLiteral("10.005") << QStringLiteral("-");
    QTest::newRow("negative zero has no sign") << QStringLiteral("-0.00") << QStringLiteral(".")
                                               << QStringLiteral("0.00") << QStringLiteral("0.00");
    QTest::newRow("not a number") << QStringLiteral("12元") << QStringLiteral(".")
                                  << QStringLiteral("-") << QStringLiteral("-");
    QTest::newRow("wrong separator") << QStringLiteral("3.75") << QStringLiteral(",")
                                     << QStringLiteral("-") << QStringLiteral("-");
    QTest::newRow("blank inside") << QStringLiteral("1 000") << QStringLiteral(".")
                                  << QStringLiteral("-") << QStringLiteral("-");
    QTest::newRow("sign alone") << QStringLiteral("-") << QStringLiteral(".") << QStringLiteral("-")
                                << QStringLiteral("-");
}

void DecimalTextTest::testFigures()
{
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(QString, figure);
    QFETCH(QString, amount);
    const std::optional<DecimalDigits> d = readDecimal(text, sep);
    // Turns an empty optional into the table's "-", so a refused writing compares like any other
    // text.
    const auto shown = [](const std::optional<QString> &s) {
        return s.value_or(QStringLiteral("-"));
    };
    QCOMPARE(d ? shown(withAtMostDecimals(*d, 13)) : QStringLiteral("-"), figure);
    QCOMPARE(d ? shown(withTwoDecimals(*d)) : QStringLiteral("-"), amount);
    // The expected amount guards the dereference of cents: a row with "-" has no hundredths to
    // write back. For "-007.5" the trip is -750 and then "-7.50".
    if (d && amount != u"-")
        QCOMPARE(centsText(*cents(*d)), amount);
}

void DecimalTextTest::testCentsText()
{
    QCOMPARE(centsText(0), QStringLiteral("0.00"));
    // Fewer than three digits need zeros in front, or the whole part and the tens of cents would
    // be missing.
    QCOMPARE(centsText(5), QStringLiteral("0.05"));
    QCOMPARE(centsText(-123456), QStringLiteral("-1234.56"));
}

QTEST_APPLESS_MAIN(DecimalTextTest)
#include "decimal_text_test.moc"
