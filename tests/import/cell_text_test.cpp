// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/cell_text.h"

#include "import/sheet.h"
#include "model/error.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace kpxml;

// Checks the conversion of sheet cells to text: numbers, date serials, blanks, booleans, and the
// two kinds of cell that cannot be converted. Qt Test calls the private slots in turn. A slot
// whose name ends in _data fills a table, and the slot of the same name without that ending runs
// once for each row, reading its columns with QFETCH. No state passes between the slots. The
// locale and the decimal separator are handed in as arguments, so the expected texts do not depend
// on the machine's settings.
class CellTextTest : public QObject
{
    Q_OBJECT

private slots:
    void testNumberText_data();
    void testNumberText();
    void testNumberTextUsesGivenSeparator();
    void testDateTimeText_data();
    void testDateTimeText();
    void testPlainKinds();
    void testUnconvertibleCellsNameTheCell_data();
    void testUnconvertibleCellsNameTheCell();
};

void CellTextTest::testNumberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("integer") << 1170.0 << "1170";
    QTest::newRow("trailing zeros dropped") << 12.50 << "12.5";
    QTest::newRow("percent cell") << 0.17 << "0.17";
    QTest::newRow("negative") << -350.25 << "-350.25";
    // The sum is stored as 0.30000000000000004; at 15 significant digits the stray tail disappears
    // and "0.3" is left.
    QTest::newRow("binary noise rounded away") << 0.1 + 0.2 << "0.3";
    // Up to four decimals take a quicker path than the rest.
    QTest::newRow("four decimals") << -12.3456 << "-12.3456";
    QTest::newRow("five decimals") << 0.00015 << "0.00015";
    // The nearest double is slightly under 1.005, so cutting digits instead of rounding at the
    // 15th would give 1.00499999999999.
    QTest::newRow("double just below the decimal") << 1.005 << "1.005";
    QTest::newRow("15 digits kept") << 1234567.89012345 << "1234567.89012345";
    QTest::newRow("16th digit rounds") << 0.12345678901234567 << "0.123456789012346";
    QTest::newRow("rounding carries") << 9.9999999999999999 << "10";
    // %g would switch to scientific form here; the general form does not before 0.00001.
    QTest::newRow("0.00005 fixed") << 0.00005 << "0.00005";
    QTest::newRow("0.00001 fixed") << 0.00001 << "0.00001";
    QTest::newRow("just below 0.00001") << 0.0000099 << "9.9E-6";
    QTest::newRow("1E-6") << 0.000001 << "1E-6";
    QTest::newRow("negative small") << -0.0000012 << "-1.2E-6";
    QTest::newRow("tiny") << 5e-324 << "4.94065645841247E-324";
    QTest::newRow("15-digit integer fixed") << 123456789012345.0 << "123456789012345";
    QTest::newRow("999999999999999") << 999999999999999.0 << "999999999999999";
    QTest::newRow("16-digit integer scientific") << 1234567890123456.0 << "1.23456789012346E+15";
    // The value has 15 digits before the point, but rounding to 15 significant digits carries it
    // to 10^15. The choice between fixed and scientific form must therefore follow the rounded
    // value, not the original one.
    QTest::newRow("rounds up to 16 digits") << 999999999999999.9 << "1E+15";
    QTest::newRow("1E+15") << 1e15 << "1E+15";
    QTest::newRow("18-digit code as number") << 123456789012345678.0 << "1.23456789012346E+17";
    QTest::newRow("1.23456789012346E+20") << 123456789012345678901.0 << "1.23456789012346E+20";
    QTest::newRow("huge") << std::numeric_limits<double>::max() << "1.79769313486232E+308";
}

void CellTextTest::testNumberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(numberText(value, u"."), text);
}

// The separator also goes into the mantissa of the scientific form, as in "1,5E+20". A mantissa of
// one digit, as in "1E+20", gets none.
void CellTextTest::testNumberTextUsesGivenSeparator()
{
    QCOMPARE(numberText(12.5, u","), QStringLiteral("12,5"));
    QCOMPARE(numberText(0.00005, u","), QStringLiteral("0,00005"));
    QCOMPARE(numberText(1.5e20, u","), QStringLiteral("1,5E+20"));
    QCOMPARE(numberText(1e20, u","), QStringLiteral("1E+20"));
}

void CellTextTest::testDateTimeText_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<QString>("text");

    // zh_CN: short date "yyyy/M/d".
    QTest::newRow("date") << 46006.0 << "2025/12/15";
    QTest::newRow("date and time") << 46006.75 << "2025/12/15 18:00:00";
    QTest::newRow("time only") << 0.5 << "12:00:00";
    // 59.9996 seconds are 59999.6 ms, which round to 60000 ms, so the minute goes up and the text
    // never shows a 60th second.
    QTest::newRow("seconds rounded from milliseconds")
        << 46006.0 + 1.0 / 86400 * 59.9996 << "2025/12/15 00:01:00";
    // The serial is less than a thousandth of a millisecond short of midnight. Rounding moves it
    // to the next day, and a time of exactly midnight is left out of the text.
    QTest::newRow("end of day carries to next day") << 46006.99999999999 << "2025/12/16";
    // Serials 59 and 61 are neighbouring real days, 28 February and 1 March 1900. Excel's
    // numbering gives 60 to a 29 February that did not exist, so dates on the two sides need
    // different offsets.
    QTest::newRow("1900-03-01") << 61.0 << "1900/3/1";
    QTest::newRow("1900-01-01") << 1.0 << "1900/1/1";
    QTest::newRow("1900-02-28") << 59.0 << "1900/2/28";
    QTest::newRow("9999-12-31") << 2958465.0 << "9999/12/31";
    // 2958465 is the last serial with a date; the next one falls back to plain number text instead
    // of failing.
    QTest::newRow("beyond 9999 is a number") << 2958466.0 << "2958466";
    QTest::newRow("negative is a number") << -1.5 << "-1.5";
}

void CellTextTest::testDateTimeText()
{
    QFETCH(double, serial);
    QFETCH(QString, text);
    QCOMPARE(dateTimeText(serial, QLocale(QLocale::Chinese, QLocale::China)), text);
}

void CellTextTest::testPlainKinds()
{
    QCOMPARE(cellText(CellValue{}, 0, 0, QStringLiteral("S")), QString());
    const QString blanks = QStringLiteral("  名称\u3000 ");
    QCOMPARE(cellText(CellValue{CellKind::Text, 0, blanks}, 0, 0, QStringLiteral("S")), blanks);
    QCOMPARE(cellText(CellValue{CellKind::Boolean, 1, {}}, 0, 0, QStringLiteral("S")),
             QStringLiteral("True"));
    QCOMPARE(cellText(CellValue{CellKind::Boolean, 0, {}}, 0, 0, QStringLiteral("S")),
             QStringLiteral("False"));
}

void CellTextTest::testUnconvertibleCellsNameTheCell_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("error value") << int(CellKind::Error)
                                 << "工作表“清单”的单元格AB12是错误值“#N/A”，无法转换为文字。";
    QTest::newRow("formula without result")
        << int(CellKind::MissingValue)
        << "工作表“清单”的单元格AB12是公式，但文件中没有保存它的计算结果，其值未知。"
           "请先在电子表格程序（如Excel或WPS表格）中打开并保存该工作簿，再导入。";
}

void CellTextTest::testUnconvertibleCellsNameTheCell()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    // Both kinds get the same text, but only the message for an error value quotes it.
    const CellValue value{CellKind(kind), 0, u"#N/A"};
    try {
        // Row and column are zero-based, row first: row 11 is shown as 12, and column 27 as AB,
        // since 26 is AA.
        cellText(value, 11, 27, QStringLiteral("清单"));
        QFAIL("no ConversionError");
    } catch (const ConversionError &e) {
        QCOMPARE(e.message(), expected);
    }
}

QTEST_GUILESS_MAIN(CellTextTest)
#include "cell_text_test.moc"
