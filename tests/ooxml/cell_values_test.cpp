// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ooxml/cell_values.h"

#include <QTest>

#include <optional>
#include <string>

using namespace kpxml::ooxml;

namespace {

// Hands stored cell text, as raw bytes, to the parsers for escaped strings, unsigned integers,
// decimal numbers and ISO dates and times, and compares the value or the refusal. Qt Test runs
// each _data slot before its test and repeats the test for every row. Where no valid result is
// negative, -1 in the table marks a refusal; the number table needs a flag of its own. This helper
// passes the bytes with their explicit length and without copying, so the array must outlive the
// view.
std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

class CellValuesTest : public QObject
{
    Q_OBJECT

private slots:
    void testDecodedText_data();
    void testDecodedText();
    void testUnsignedInt_data();
    void testUnsignedInt();
    void testNumber_data();
    void testNumber();
    void testIsoDateTime_data();
    void testIsoDateTime();
};

// A stored string as the part holds it (UTF-8) and as the cell shows it.
void CellValuesTest::testDecodedText_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");

    // Each _xHHHH_ stands for one UTF-16 unit, here 000D and 000A for the two line break
    // characters.
    QTest::newRow("line break") << QByteArray("a_x000D__x000A_b") << QStringLiteral("a\r\nb");
    // _x005F_ yields an underscore, and the result is not decoded again; a second pass would turn
    // _x0041_ into A.
    QTest::newRow("escaped underscore") << QByteArray("_x005F_x0041_") << QStringLiteral("_x0041_");
    // D83D and DE00 are the two surrogates of U+1F600, so units from neighbouring escapes must
    // join into one character.
    QTest::newRow("pair of halves") << QByteArray("_xD83D__xDE00_") << QStringLiteral("😀");
    // A surrogate without its partner becomes U+FFFD, and the text after it is kept.
    QTest::newRow("lone half") << QByteArray("_xD83D_z") << QStringLiteral("\uFFFDz");
    QTest::newRow("cut-off escape") << QByteArray("_x00") << QStringLiteral("_x00");
    QTest::newRow("capital X") << QByteArray("_X0041_") << QStringLiteral("_X0041_");
    QTest::newRow("not hexadecimal") << QByteArray("_x00G1_") << QStringLiteral("_x00G1_");
    QTest::newRow("blanks kept") << QByteArray("  甲  乙 ") << QStringLiteral("  甲  乙 ");
    // The literal is split because b is a hexadecimal digit and would be read as part of \xff.
    // That byte gives one U+FFFD, and the cut-off three-byte sequence E4 B8 gives one for each of
    // its two bytes.
    QTest::newRow("broken UTF-8") << QByteArray("a\xff"
                                                "b\xe4\xb8")
                                  << QStringLiteral("a\uFFFDb\uFFFD\uFFFD");
}

void CellValuesTest::testDecodedText()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    // Starting with text in out shows that the decoder appends and does not overwrite.
    std::u16string out = u"前";
    appendDecodedText(view(stored), out);
    QCOMPARE(QString::fromStdU16String(out), QStringLiteral("前") + shown);
}

// -1 for a refusal.
void CellValuesTest::testUnsignedInt_data()
{
    QTest::addColumn<QByteArray>("text");
    // A signed 64-bit column holds both the -1 marker and the full unsigned 32-bit range.
    QTest::addColumn<qint64>("value");

    QTest::newRow("plain") << QByteArray("12") << qint64(12);
    QTest::newRow("blanks collapsed") << QByteArray(" \t7\r\n") << qint64(7);
    QTest::newRow("plus and zeros") << QByteArray("+007") << qint64(7);
    // A minus sign is allowed as long as the value is zero; -1 below is refused.
    QTest::newRow("minus zero") << QByteArray("-0") << qint64(0);
    QTest::newRow("largest") << QByteArray("4294967295") << qint64(4294967295);
    // 2^32 must be refused, not wrapped round to 0.
    QTest::newRow("one past") << QByteArray("4294967296") << qint64(-1);
    QTest::newRow("negative") << QByteArray("-1") << qint64(-1);
    QTest::newRow("empty") << QByteArray("") << qint64(-1);
    QTest::newRow("sign only") << QByteArray("+") << qint64(-1);
    QTest::newRow("blank inside") << QByteArray("1 2") << qint64(-1);
    QTest::newRow("hexadecimal") << QByteArray("0x1") << qint64(-1);
}

void CellValuesTest::testUnsignedInt()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, value);
    const std::optional<std::uint32_t> parsed = parseUnsignedInt(view(text));
    QCOMPARE(parsed.has_value(), value >= 0);
    if (parsed)
        QCOMPARE(qint64(*parsed), value);
}

// What a <v> may hold; the digits themselves are compared with the C library in the reader's
// tests. `ok` false for a refusal.
void CellValuesTest::testNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    QTest::newRow("plus sign") << QByteArray("+7") << true << 7.0;
    // Skipping a plus and passing the rest to a converter that takes its own sign would read this
    // as -7.
    QTest::newRow("two signs") << QByteArray("+-7") << false << 0.0;
    QTest::newRow("minus then plus") << QByteArray("-+7") << false << 0.0;
    QTest::newRow("two pluses") << QByteArray("++7") << false << 0.0;
    QTest::newRow("blanks around") << QByteArray("\n 2.5 \t") << true << 2.5;
    QTest::newRow("exponent") << QByteArray("-3E-05") << true << -3e-05;
    QTest::newRow("infinity") << QByteArray("inf") << false << 0.0;
    QTest::newRow("not a number") << QByteArray("nan") << false << 0.0;
    // The largest double is about 1.8e308, so this is refused and not turned into infinity.
    QTest::newRow("beyond a double") << QByteArray("1e400") << false << 0.0;
    QTest::newRow("comma") << QByteArray("1,5") << false << 0.0;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << false << 0.0;
    QTest::newRow("text after") << QByteArray("12abc") << false << 0.0;
    QTest::newRow("empty") << QByteArray("  ") << false << 0.0;
}

void CellValuesTest::testNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const std::optional<double> parsed = parseNumber(view(text));
    // The value column of a refused row is only a filler and is not compared.
    QCOMPARE(parsed.has_value(), ok);
    if (parsed)
        QCOMPARE(*parsed, value);
}

// Serial days of the 1900 date system, which counts a 29 February 1900; -1 for a refusal.
void CellValuesTest::testIsoDateTime_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("serial");

    QTest::newRow("first day") << QByteArray("1900-01-01") << 1.0;
    QTest::newRow("before the false leap day") << QByteArray("1900-02-28") << 59.0;
    // 31 + 28 gives 59 for 28 February; the day that never was takes 60, so 1 March is 61.
    QTest::newRow("after it") << QByteArray("1900-03-01") << 61.0;
    // From March 1900 on, the serial is the number of days since this date: 2 + 31 + 28 = 61 for 1
    // March.
    QTest::newRow("day 0") << QByteArray("1899-12-30") << 0.0;
    QTest::newRow("before 1900") << QByteArray("1899-12-31") << -1.0;
    QTest::newRow("date") << QByteArray("2026-12-16") << 46372.0;
    QTest::newRow("date and time") << QByteArray("2026-12-16T12:00:00") << 46372.5;
    // The offset is checked for form but leaves the time alone: noon stays .5, where a shift to
    // UTC would give 04:00.
    QTest::newRow("zone not applied") << QByteArray("2026-12-16T12:00:00+08:00") << 46372.5;
    QTest::newRow("Z") << QByteArray("2026-12-16T18:00:00Z") << 46372.75;
    QTest::newRow("bare time") << QByteArray("06:00") << 0.25;
    // A day has 86400 seconds, and a time without a date is a fraction of one day.
    QTest::newRow("fraction of a second") << QByteArray("00:00:00.5") << 0.5 / 86400;
    QTest::newRow("no such day") << QByteArray("2026-02-29") << -1.0;
    QTest::newRow("leap day") << QByteArray("2024-02-29") << 45351.0;
    QTest::newRow("hour 24") << QByteArray("2026-12-16T24:00:00") << -1.0;
    QTest::newRow("blank for T") << QByteArray("2026-12-16 12:00:00") << -1.0;
    // An offset is written as in +08:00 above; a single digit is refused.
    QTest::newRow("bad zone") << QByteArray("12:00:00+8") << -1.0;
    QTest::newRow("point without digits") << QByteArray("12:00:00.") << -1.0;
}

void CellValuesTest::testIsoDateTime()
{
    QFETCH(QByteArray, text);
    QFETCH(double, serial);
    const std::optional<double> parsed = parseIsoDateTime(view(text));
    // Serial 0 is a valid result, so only negative values count as refusals.
    QCOMPARE(parsed.has_value(), serial >= 0);
    if (parsed)
        QCOMPARE(*parsed, serial);
}

QTEST_APPLESS_MAIN(CellValuesTest)
#include "cell_values_test.moc"
