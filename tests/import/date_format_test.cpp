// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/date_format.h"

#include <QTest>

using namespace kpxml;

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

    QTest::newRow("iso date") << u"yyyy-mm-dd"_qs << true;
    QTest::newRow("capitals") << u"YYYY/M/D"_qs << true;
    QTest::newRow("time") << u"hh:mm:ss"_qs << true;
    QTest::newRow("elapsed hours") << u"[h]:mm"_qs << true;
    QTest::newRow("elapsed seconds") << u"[ss]"_qs << true;
    QTest::newRow("Chinese date, quoted literals") << u"yyyy\"年\"m\"月\"d\"日\""_qs << true;
    QTest::newRow("Chinese date, bare") << u"yyyy年m月d日"_qs << true;
    QTest::newRow("locale prefix then date") << u"[$-804]yyyy/m/d;@"_qs << true;
    QTest::newRow("date in the second section") << u"0.00;yyyy"_qs << true;
    QTest::newRow("general") << u"General"_qs << false;
    QTest::newRow("number") << u"#,##0.00"_qs << false;
    QTest::newRow("percent") << u"0%"_qs << false;
    QTest::newRow("scientific") << u"0.00E+00"_qs << false;
    QTest::newRow("text") << u"@"_qs << false;
    QTest::newRow("quoted letters") << u"0.00\"days\""_qs << false;
    QTest::newRow("quoted Chinese unit") << u"0\"天\""_qs << false;
    QTest::newRow("escaped letter") << u"0.0 \\d"_qs << false;
    QTest::newRow("colour and condition") << u"[Red][<=100]0;[Blue]0"_qs << false;
    QTest::newRow("currency bracket") << u"[$¥-804]#,##0.00"_qs << false;
    QTest::newRow("padding and fill") << u"_h0*s"_qs << false;
    QTest::newRow("unclosed quote") << u"0\"yyyy"_qs << false;
    QTest::newRow("unclosed bracket") << u"[yyyy"_qs << false;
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
