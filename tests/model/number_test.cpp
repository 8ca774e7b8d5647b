// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/error.h"
#include "model/number.h"
#include "model/text_rules.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#ifndef _WIN32
#include <locale.h>
#endif

using namespace kpxml;

namespace {

// The reference reading: strtold in the "C" locale. On Windows the C runtime's locale is "C"
// already and MinGW's strtold reads the full 80 bits.
long double strtoldInC(const char *text)
{
#ifdef _WIN32
    return std::strtold(text, nullptr);
#else
    // strtold reads the decimal point of the process's locale, which QCoreApplication takes from
    // the user's environment on Unix. A locale object for this one call keeps the reference
    // independent of it and leaves the global setting alone.
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const long double value = strtold_l(text, nullptr, c);
    freelocale(c);
    return value;
#endif
}

} // namespace

// Checks the way of a number from cell text to shown text: trimming, reading as Extended, Figure
// or int, adding or taking off tax, and writing with fixed decimals. Most tests are pairs in which
// a _data method fills a table and its partner runs once per row. Reading is also held against
// strtold over a repeatable spread of texts, and the hundredths against the two-place format. The
// default QLocale is the one state the tests share, and it decides the separator wherever none is
// passed.
class NumberTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function, also after one that failed and returned early,
    // so the German default set in testLocaleSeparator can't reach another test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void testTrim_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks") << QStringLiteral("  名称 ") << QStringLiteral("名称");
        // The literal is split after \x01 because a hex escape takes as many hex digits as follow:
        // the "a" would become part of it. The blank between a and b stays, since only the ends
        // are trimmed.
        QTest::newRow("controls") << QStringLiteral("\t\r\n\x01"
                                                    "a b\x1f")
                                  << QStringLiteral("a b");
        // QString::trimmed would strip this space and the no-break space below, as both count as
        // white space in Unicode. Replacing trimmed() with it would break these two rows.
        QTest::newRow("ideographic space stays")
            << QStringLiteral("\u3000甲\u3000") << QStringLiteral("\u3000甲\u3000");
        QTest::newRow("nbsp stays") << QStringLiteral("\u00a0x") << QStringLiteral("\u00a0x");
        QTest::newRow("only blanks") << QStringLiteral(" \t ") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void testTrim()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(trimmed(text), expected);
    }

    void testParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("expected");
        const QString dot = QStringLiteral(".");
        const QString comma = QStringLiteral(",");
        // Row values must have exactly the column's type, hence 117.0 and not 117. In the refused
        // rows the 0.0 only fills the column and isn't compared.
        QTest::newRow("integer") << QStringLiteral("117") << dot << true << 117.0;
        QTest::newRow("decimals") << QStringLiteral("12.50") << dot << true << 12.5;
        QTest::newRow("signs") << QStringLiteral("-3000") << dot << true << -3000.0;
        QTest::newRow("plus") << QStringLiteral("+5") << dot << true << 5.0;
        QTest::newRow("leading sep") << QStringLiteral(".5") << dot << true << 0.5;
        QTest::newRow("trailing sep") << QStringLiteral("5.") << dot << true << 5.0;
        QTest::newRow("exponent") << QStringLiteral("1.5E3") << dot << true << 1500.0;
        QTest::newRow("neg exponent") << QStringLiteral("25e-2") << dot << true << 0.25;
        QTest::newRow("comma locale") << QStringLiteral("11699,99") << comma << true << 11699.99;
        // A point isn't taken for a thousands mark here, which would turn 1.5 into 15 without a
        // word.
        QTest::newRow("dot in comma locale") << QStringLiteral("1.5") << comma << false << 0.0;
        // Read by strtold (an exponent, more digits than a 64-bit integer holds): the separator
        // is handed over as the "C" locale's point.
        QTest::newRow("comma locale, exponent")
            << QStringLiteral("-1,5E3") << comma << true << -1500.0;
        QTest::newRow("comma locale, 23 digits")
            << QStringLiteral("0,12345678901234567890123") << comma << true << 0.12345678901234568;
        QTest::newRow("thousands") << QStringLiteral("1,000.5") << dot << false << 0.0;
        QTest::newRow("empty") << QString() << dot << false << 0.0;
        QTest::newRow("blank inside") << QStringLiteral("1 000") << dot << false << 0.0;
        QTest::newRow("sign only") << QStringLiteral("-") << dot << false << 0.0;
        QTest::newRow("sep only") << QStringLiteral(".") << dot << false << 0.0;
        QTest::newRow("exponent without digits") << QStringLiteral("1e") << dot << false << 0.0;
        QTest::newRow("text") << QStringLiteral("abc") << dot << false << 0.0;
        // strtold itself accepts "inf", "nan" and "0x10", so the form of the text has to be
        // checked apart from it for these three rows to be refused.
        QTest::newRow("inf") << QStringLiteral("inf") << dot << false << 0.0;
        QTest::newRow("nan") << QStringLiteral("nan") << dot << false << 0.0;
        QTest::newRow("hex") << QStringLiteral("0x10") << dot << false << 0.0;
        // Fits the 80-bit format, whose exponent reaches past 4900, but not a double, which ends
        // near 1.8e308. The narrower range is the one that decides.
        QTest::newRow("beyond double") << QStringLiteral("1e400") << dot << false << 0.0;
        // These are digits to Unicode, and QChar::isDigit says yes to them; only the ASCII digits
        // may count.
        QTest::newRow("full-width digits") << QStringLiteral("１２") << dot << false << 0.0;
        QTest::newRow("percent") << QStringLiteral("17%") << dot << false << 0.0;
    }
    void testParse()
    {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QFETCH(bool, ok);
        QFETCH(double, expected);
        const auto v = tryParseExtended(text, sep);
        QCOMPARE(v.has_value(), ok);
        if (ok)
            QCOMPARE(static_cast<double>(*v), expected);
    }

    void testParseErrorNamesText()
    {
        try {
            parseExtended(QStringLiteral("12元"), QStringLiteral("."));
            QFAIL("no error");
        } catch (const ConversionError &e) {
            QVERIFY(e.message().contains(QStringLiteral("12元")));
        }
    }

    // The parse keeps the 64-bit mantissa: 11699.99 is not first rounded to a double.
    void testParseIsExtended()
    {
        const Extended v = parseExtended(QStringLiteral("11699.99"), u".");
        // 11699.99 has no finite binary form, so cutting it to the 53 bits of a double changes it.
        // Had the parse gone through a double, the casts would give back the same value and this
        // check would fail.
        QVERIFY(v != static_cast<Extended>(static_cast<double>(v)));
    }

    // Short decimals take a quicker road than strtold; they must land on the very same bits, the
    // halfway cases and the longest digit strings included.
    void testShortDecimalsReadAsStrtoldDoes()
    {
        QStringList texts{QStringLiteral("0.1"),
                          QStringLiteral("9999999999999999999"),
                          QStringLiteral("1.000000000000000000000000001"),
                          QStringLiteral("0.000000000000000000000000005"),
                          QStringLiteral("18446744073709551615"),
                          QStringLiteral("4.35"),
                          QStringLiteral("-11699.99"),
                          QStringLiteral(".000000000000000000000000001"),
                          QStringLiteral("1.234567890123456789")};
        // The start value must not be zero, since xorshift would then yield zero for ever. Being
        // fixed, it gives the same texts on each run, so a failing one can be found again.
        std::uint64_t x = 88172645463325252ULL; // xorshift: a fixed spread of digits and decimals
        for (int i = 0; i < 20000; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            // Gives 1 to 19 digits. The decimals below come from bits further up and run from 0 to
            // that count, so both whole numbers and texts that begin with the point occur.
            const int digits = static_cast<int>(x % 19) + 1;
            const int decimals =
                static_cast<int>((x >> 8) % static_cast<std::uint64_t>(std::min(digits, 28) + 1));
            // The shift drops bit 0, which picks the sign further down, and keeps the number below
            // 2^63, thus at 19 digits or fewer. A smaller number may have fewer digits than asked
            // for.
            QString text = QString::number(x >> 1).left(digits);
            // The inner minimum keeps the position from going negative when the text is shorter
            // than the decimals. With 12345, two decimals give 123.45 and five give .12345.
            if (decimals > 0)
                text.insert(text.size() - std::min<qsizetype>(decimals, text.size()), u'.');
            texts.append((x & 1) ? u'-' + text : text);
        }
        for (const QString &text : texts) {
            // The temporary byte array lives until the end of this full expression, long enough
            // for the call; a pointer kept from it for later would dangle.
            const long double expected = strtoldInC(text.toLatin1().constData());
            const Extended actual = parseExtended(text, u".");
            using std::signbit;
            // Compared with ==, as the bits must agree and a tolerance would hide a slip in the
            // last one. Zero and negative zero are equal to ==, so the sign is checked separately.
            QVERIFY2(actual == Extended(expected) && signbit(actual) == std::signbit(expected),
                     qPrintable(text));
        }
    }

    // A figure is read once for both results; they part only at the edges of the range.
    void testFigureReadsValueAndDigitsAtOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<QString>("digits"); // integer.fraction as read, "-" for none

        // The digits carry no sign and no leading zeros, yet keep the zero at the end.
        QTest::newRow("amount") << QStringLiteral("-0012.50") << true << QStringLiteral("12.50");
        QTest::newRow("exponent") << QStringLiteral("1.5E-3") << true << QStringLiteral("0.0015");
        // Too large for a value, but the digits can still be written out: a 1, 350 zeros and an
        // empty fraction, which is why the expected text ends in a point.
        QTest::newRow("beyond a double")
            << QStringLiteral("1e350") << false << QStringLiteral("1") + QString(350, u'0') + u'.';
        // The opposite case: a number this small still has a value, while its exponent is too far
        // out for digits.
        QTest::newRow("exponent beyond 400")
            << QStringLiteral("1e-500") << true << QStringLiteral("-");
        QTest::newRow("no integer digits")
            << QStringLiteral("-.5e1") << true << QStringLiteral("5.");
        // A figure keeps the lengths of its digits' runs in 16 bits; longer runs are counted.
        QTest::newRow("integer of 70,000 digits")
            << QString(70000, u'9') + QStringLiteral(".5e-3") << false
            << QString(69997, u'9') + u'.' + QStringLiteral("9995");
        // The exponent moves the point two places right, so two of the 70,000 zeros join the whole
        // part: 100, then 69,998 zeros and the 5.
        QTest::newRow("fraction of 70,000 digits")
            << QStringLiteral("1.") + QString(70000, u'0') + QStringLiteral("5e2") << true
            << QStringLiteral("100.") + QString(69998, u'0') + u'5';
        QTest::newRow("not a number") << QStringLiteral("12元") << false << QStringLiteral("-");
        QTest::newRow("empty") << QString() << false << QStringLiteral("-");
    }

    void testFigureReadsValueAndDigitsAtOnce()
    {
        QFETCH(QString, text);
        QFETCH(bool, hasValue);
        QFETCH(QString, digits);
        const Figure figure = readFigure(text, u".");
        QCOMPARE(figure.isEmpty(), text.isEmpty());
        QCOMPARE(figure.hasValue(), hasValue);
        // Compares the optionals themselves, so a text refused by one reader and accepted by the
        // other fails here too.
        QCOMPARE(figure.extended(), tryParseExtended(text, u"."));
        // The same text that was read has to be handed in again, since the figure holds lengths of
        // digit runs and not the characters.
        const std::optional<DecimalDigits> d = figure.digits(text);
        QCOMPARE(d.has_value(), digits != u"-");
        if (d)
            QCOMPARE(d->integer + u'.' + d->fraction, digits);
    }

    // Hundredths as the two-place format rounds them.
    void testFixedHundredths()
    {
        for (const char *text :
             {"0", "12.345", "-12.345", "0.004", "-0.004", "99.995", "1234567.891"}) {
            // Dereferenced unchecked, so a text added to this list must be one the parser accepts.
            const Extended value = *tryParseExtended(QString::fromLatin1(text), u".");
            const QString shown = formatFixed(value, 2, u".");
            // Without its point the two-place text is the count of hundredths: 1234567.89 gives
            // 123456789, and -0.004 gives 0. The copy is there because remove works in place and
            // shown is const.
            QCOMPARE(fixedHundredths(value), QString(shown).remove(u'.').toLongLong());
        }
    }

    void testParseInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("expected");
        QTest::newRow("one") << QStringLiteral("1") << true << 1;
        QTest::newRow("negative") << QStringLiteral("-1") << true << -1;
        QTest::newRow("plus") << QStringLiteral("+3") << true << 3;
        QTest::newRow("max") << QStringLiteral("2147483647") << true << 2147483647;
        // Written as a subtraction because 2147483648 doesn't fit an int: with a minus before it
        // the literal would have a wider type than the column.
        QTest::newRow("min") << QStringLiteral("-2147483648") << true << -2147483647 - 1;
        QTest::newRow("overflow") << QStringLiteral("2147483648") << false << 0;
        // Refused for its form, though its value is whole: an integer text has no point.
        QTest::newRow("decimal") << QStringLiteral("1.0") << false << 0;
        QTest::newRow("text") << QStringLiteral("是") << false << 0;
        QTest::newRow("sign only") << QStringLiteral("-") << false << 0;
        QTest::newRow("empty") << QString() << false << 0;
    }
    void testParseInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, expected);
        const auto v = tryParseInt32(text);
        QCOMPARE(v.has_value(), ok);
        if (ok)
            QCOMPARE(*v, expected);
    }

    // Every figure the invoice file, the split, the summary and the import show.
    void testTaxFigures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("roundToDouble"); // the invoice file rounds the quotient first
        QTest::addColumn<QString>("expected");
        // Unit prices and amounts in the invoice file.
        QTest::newRow("117") << QStringLiteral("117") << 15 << true
                             << QStringLiteral("100.000000000000000");
        QTest::newRow("5850") << QStringLiteral("5850") << 15 << true
                              << QStringLiteral("5000.000000000000000");
        // The exact quotient goes on as 85.47008547008547; the last digits, 465, come from
        // rounding it to a double first. Without that step this row fails.
        QTest::newRow("100") << QStringLiteral("100") << 15 << true
                             << QStringLiteral("85.470085470085465");
        // The final 0 is padding: the format gives 18 significant digits, four before the point
        // and fourteen after, and fills the fifteenth place.
        QTest::newRow("11699.99") << QStringLiteral("11699.99") << 15 << true
                                  << QStringLiteral("9999.991452991453120");
        QTest::newRow("-117") << QStringLiteral("-117") << 15 << true
                              << QStringLiteral("-100.000000000000000");
        QTest::newRow("zero") << QStringLiteral("0") << 15 << true
                              << QStringLiteral("0.000000000000000");
        // Summary amounts without tax.
        QTest::newRow("sum 10000")
            << QStringLiteral("10000") << 5 << false << QStringLiteral("8547.00855");
        QTest::newRow("sum 5000") << QStringLiteral("5000") << 5 << false
                                  << QStringLiteral("4273.50427");
        QTest::newRow("sum 5850") << QStringLiteral("5850") << 5 << false
                                  << QStringLiteral("5000.00000");
        QTest::newRow("sum 11000")
            << QStringLiteral("11000") << 5 << false << QStringLiteral("9401.70940");
        // Import totals without tax.
        QTest::newRow("import 1170")
            << QStringLiteral("1170") << 3 << false << QStringLiteral("1000.000");
        QTest::newRow("import 11700")
            << QStringLiteral("11700") << 3 << false << QStringLiteral("10000.000");
    }
    void testTaxFigures()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(bool, roundToDouble);
        QFETCH(QString, expected);
        const Extended q = withoutTax(parseExtended(text, u"."));
        // The cast to double and back drops the extra mantissa bits on purpose, so that the format
        // sees the same value as in the invoice file. The summary and import rows keep the full
        // quotient.
        const Extended shown = roundToDouble ? static_cast<Extended>(static_cast<double>(q)) : q;
        QCOMPARE(formatFixed(shown, decimals, u"."), expected);
    }

    // The tax-included figure as the split compares it (a double made from the extended product).
    // Taken in double arithmetic, 0.01 and -1170 would come out one step off (0.011699999999999999,
    // -1368.9000000000001); 100000 is 116999.99999999999999 at extended precision.
    void testWithTax_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<double>("expected");
        QTest::newRow("limit 10000") << QStringLiteral("10000") << 11700.0;
        QTest::newRow("limit 100000") << QStringLiteral("100000") << 117000.0;
        QTest::newRow("limit 1000000") << QStringLiteral("1000000") << 1170000.0;
        QTest::newRow("limit 10000000") << QStringLiteral("10000000") << 11700000.0;
        QTest::newRow("one cent") << QStringLiteral("0.01") << 0.0117;
        QTest::newRow("cents") << QStringLiteral("33.33") << 38.9961;
        // One cent under the limit has to stay under 117000 with the tax added; rounding up to it
        // would put the amount on the wrong side of a comparison.
        QTest::newRow("below a limit") << QStringLiteral("99999.99") << 116999.9883;
        QTest::newRow("negative") << QStringLiteral("-1170") << -1368.9;
    }

    void testWithTax()
    {
        QFETCH(QString, amount);
        QFETCH(double, expected);
        const double actual = static_cast<double>(withTax(parseExtended(amount, u".")));
        // Exactly: QCOMPARE would pass a value one step off.
        QVERIFY2(actual == expected, qPrintable(QString::number(actual, 'g', 17)));
    }

    void testFormat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << 1170.0 << 3 << QStringLiteral("1170.000");
        QTest::newRow("leading zero") << 0.25 << 3 << QStringLiteral("0.250");
        // 0.0625 is exactly 1/16 in binary, so this is a true tie. Rounding half to even would
        // give 0.062.
        QTest::newRow("round half away") << 0.0625 << 3 << QStringLiteral("0.063");
        QTest::newRow("round half away negative") << -0.0625 << 3 << QStringLiteral("-0.063");
        QTest::newRow("round carry") << 9.9996 << 3 << QStringLiteral("10.000");
        // The sign must be settled after rounding, once it is known whether any digit other than
        // zero is left.
        QTest::newRow("negative to zero has no sign") << -0.0001 << 3 << QStringLiteral("0.000");
        QTest::newRow("tiny") << 1e-300 << 5 << QStringLiteral("0.00000");
        // The double nearest to this literal goes on as ...123456791. Nine digits on each side of
        // the point make 18, and the remaining six places are zeros.
        QTest::newRow("18 significant digits")
            << 123456789.123456789 << 15 << QStringLiteral("123456789.123456791000000");
        // Beyond 2^64, so the digits can't come from a 64-bit integer.
        QTest::newRow("large") << 1e20 << 3 << QStringLiteral("100000000000000000000.000");
        QTest::newRow("0.1 exact expansion") << 0.1 << 15 << QStringLiteral("0.100000000000000");
        // With no decimals the separator goes as well, and the tie 2.5 moves away from zero to 3.
        QTest::newRow("no decimals") << 2.5 << 0 << QStringLiteral("3");
    }
    void testFormat()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(formatFixed(value, decimals, u"."), expected);
    }

    void testLocaleSeparator()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(decimalSeparator(), QStringLiteral(","));
        // No separator is passed to either call, so the comma in the result comes from the default
        // locale set above.
        QCOMPARE(format5(withoutTax(parseExtended(QStringLiteral("11000")))),
                 QStringLiteral("9401,70940"));
        QCOMPARE(static_cast<double>(parseExtended(QStringLiteral("12,5"))), 12.5);
        // With the German default a point is an error, not a thousands mark that would make 125 of
        // it.
        QVERIFY_THROWS_EXCEPTION(ConversionError, parseExtended(QStringLiteral("12.5")));
    }
};

// Makes a QCoreApplication and no GUI, so the tests need no display.
QTEST_GUILESS_MAIN(NumberTest)
#include "number_test.moc"
