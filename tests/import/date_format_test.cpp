// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/date_format.h"

#include <QTest>

using namespace kpxml;

// Checks which number formats mark a cell as a date or time, both by built-in id and by format
// code. The id test collects every accepted id in a range and compares the whole list, while the
// code test runs once for each row of its data table. The functions under test take only their
// argument, so the slots can run in any order.
class DateFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void testBuiltinIds();
    void testFormatCodes_data();
    void testFormatCodes();
};

void DateFormatTest::testBuiltinIds()
{
    QList<int> dates;
    // Going through all ids from 0 to 199 also catches an id accepted by mistake, such as 23 or 49
    // next to the real ranges. The ids are gathered in ascending order, which the comparison with
    // the expected list relies on.
    for (int id = 0; id < 200; ++id) {
        if (isBuiltinDateFormat(id))
            dates << id;
    }
    const QList<int> expected = {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31, 32, 33,
                                 34, 35, 36, 45, 46, 47, 50, 51, 52, 53, 54, 55, 56, 57, 58};
    QCOMPARE(dates, expected);
}

void DateFormatTest::testFormatCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("isDate");

    QTest::newRow("iso date") << QStringLiteral("yyyy-mm-dd") << true;
    QTest::newRow("capitals") << QStringLiteral("YYYY/M/D") << true;
    QTest::newRow("time") << QStringLiteral("hh:mm:ss") << true;
    QTest::newRow("elapsed hours") << QStringLiteral("[h]:mm") << true;
    // Brackets hide colours, conditions and locale prefixes, but an elapsed-time unit inside them
    // still counts; here nothing outside the brackets could decide it.
    QTest::newRow("elapsed seconds") << QStringLiteral("[ss]") << true;
    QTest::newRow("Chinese date, quoted literals")
        << QStringLiteral("yyyy\"年\"m\"月\"d\"日\"") << true;
    QTest::newRow("Chinese date, bare") << QStringLiteral("yyyy年m月d日") << true;
    QTest::newRow("locale prefix then date") << QStringLiteral("[$-804]yyyy/m/d;@") << true;
    QTest::newRow("date in the second section") << QStringLiteral("0.00;yyyy") << true;
    QTest::newRow("general") << QStringLiteral("General") << false;
    QTest::newRow("number") << QStringLiteral("#,##0.00") << false;
    QTest::newRow("percent") << QStringLiteral("0%") << false;
    QTest::newRow("scientific") << QStringLiteral("0.00E+00") << false;
    QTest::newRow("text") << QStringLiteral("@") << false;
    QTest::newRow("quoted letters") << QStringLiteral("0.00\"days\"") << false;
    QTest::newRow("quoted Chinese unit") << QStringLiteral("0\"天\"") << false;
    // The C++ literal yields \d, where the backslash makes the d plain text.
    QTest::newRow("escaped letter") << QStringLiteral("0.0 \\d") << false;
    // The d in "Red" must not be taken for a day.
    QTest::newRow("colour and condition") << QStringLiteral("[Red][<=100]0;[Blue]0") << false;
    QTest::newRow("currency bracket") << QStringLiteral("[$¥-804]#,##0.00") << false;
    // An underscore leaves a gap as wide as the next character and an asterisk repeats the next
    // character, so h and s are not time units here.
    QTest::newRow("padding and fill") << QStringLiteral("_h0*s") << false;
    // Without a closing quote or bracket, the rest of the code counts as quoted or bracketed, so
    // the y letters after it are not seen as a year.
    QTest::newRow("unclosed quote") << QStringLiteral("0\"yyyy") << false;
    QTest::newRow("unclosed bracket") << QStringLiteral("[yyyy") << false;
    QTest::newRow("empty") << QString() << false;
}

void DateFormatTest::testFormatCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, isDate);
    QCOMPARE(isDateFormatCode(code), isDate);
}

QTEST_APPLESS_MAIN(DateFormatTest)
#include "date_format_test.moc"
