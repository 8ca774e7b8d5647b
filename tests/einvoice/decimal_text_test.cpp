// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/decimal_text.h"

#include <QTest>

using namespace kpxml::einvoice;
using namespace Qt::StringLiterals;

// Checks how typed figures are read into decimal digits and written back without going through a
// double. A text is read once with its separator and then written in two forms, with a limit of 13
// places or exactly two; places that do not fit lead to a refusal, not to rounding. The amounts
// are also taken through whole cents and back.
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

    QTest::newRow("whole") << u"12"_s << u"."_s << u"12"_s << u"12.00"_s;
    QTest::newRow("trailing zeros kept") << u"2.50"_s << u"."_s << u"2.50"_s << u"2.50"_s;
    QTest::newRow("leading zeros dropped") << u"-007.5"_s << u"."_s << u"-7.5"_s << u"-7.50"_s;
    QTest::newRow("point first") << u".25"_s << u"."_s << u"0.25"_s << u"0.25"_s;
    QTest::newRow("locale comma") << u"3,75"_s << u","_s << u"3.75"_s << u"3.75"_s;
    // Seven places once the exponent is written out: within 13, but more than the two an amount
    // may have.
    QTest::newRow("exponent small") << u"1.5E-6"_s << u"."_s << u"0.0000015"_s << u"-"_s;
    // 14 places moved 15 to the right leave one zero to append.
    QTest::newRow("exponent large")
        << u"1.23456789012346E+15"_s << u"."_s << u"1234567890123460"_s << u"1234567890123460.00"_s;
    QTest::newRow("13 places") << u"0.1234567890123"_s << u"."_s << u"0.1234567890123"_s << u"-"_s;
    QTest::newRow("14 places refused") << u"0.12345678901234"_s << u"."_s << u"-"_s << u"-"_s;
    // Of 15 places the last two are zeros and may be cut; the 13 that remain are kept, zeros
    // included.
    QTest::newRow("only zeros beyond 13 go")
        << u"1.500000000000000"_s << u"."_s << u"1.5000000000000"_s << u"1.50"_s;
    QTest::newRow("three places of an amount") << u"10.005"_s << u"."_s << u"10.005"_s << u"-"_s;
    QTest::newRow("negative zero has no sign") << u"-0.00"_s << u"."_s << u"0.00"_s << u"0.00"_s;
    QTest::newRow("not a number") << u"12元"_s << u"."_s << u"-"_s << u"-"_s;
    QTest::newRow("wrong separator") << u"3.75"_s << u","_s << u"-"_s << u"-"_s;
    QTest::newRow("blank inside") << u"1 000"_s << u"."_s << u"-"_s << u"-"_s;
    // Here the input itself is a minus sign, while the other two columns use "-" for a refusal.
    QTest::newRow("sign alone") << u"-"_s << u"."_s << u"-"_s << u"-"_s;
}

void DecimalTextTest::testFigures()
{
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(QString, figure);
    QFETCH(QString, amount);
    const std::optional<DecimalDigits> d = readDecimal(text, sep);
    const auto shown = [](const std::optional<QString> &s) { return s.value_or(u"-"_s); };
    QCOMPARE(d ? shown(withAtMostDecimals(*d, 13)) : u"-"_s, figure);
    QCOMPARE(d ? shown(withTwoDecimals(*d)) : u"-"_s, amount);
    // The result of cents() is dereferenced unchecked, so this runs just where an amount is
    // expected: -7.50 becomes -750 cents and must read -7.50 again.
    if (d && amount != u"-")
        QCOMPARE(centsText(*cents(*d)), amount);
}

void DecimalTextTest::testCentsText()
{
    QCOMPARE(centsText(0), u"0.00"_s);
    // Below one yuan the zeros must be filled in: 5 cents is 0.05, not 0.5.
    QCOMPARE(centsText(5), u"0.05"_s);
    QCOMPARE(centsText(-123456), u"-1234.56"_s);
}

QTEST_APPLESS_MAIN(DecimalTextTest)
#include "decimal_text_test.moc"
