// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/safe_name.h"

#include "model/error.h"

#include <QTest>

using namespace kpxml;

class SafeNameTest : public QObject
{
    Q_OBJECT

private slots:
    void testSafeName_data();
    void testSafeName();
    void testOnlyDotsRefused_data();
    void testOnlyDotsRefused();
};

void SafeNameTest::testSafeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "甲公司" << "甲公司";
    QTest::newRow("full-width space and dot stay") << "甲　公司." << "甲　公司.";
    QTest::newRow("climbs out") << "../../etc" << "____etc";
    QTest::newRow("windows path") << "C:\\x\\..\\y" << "C__x___y";
    QTest::newRow("windows forbidden") << "a*b?c\"d<e>f|g:h" << "a_b_c_d_e_f_g_h";
    QTest::newRow("control characters") << QStringLiteral("a\tb\x7f" "c") << "a_b_c";
    QTest::newRow("emoji and ampersand") << "😀&甲" << "😀&甲";
    QTest::newRow("dots inside a name") << "A.B..C" << "A.B_C";
}

void SafeNameTest::testSafeName()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(safeNameComponent(name), safe);
}

void SafeNameTest::testOnlyDotsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("one dot") << ".";
    QTest::newRow("two dots") << "..";
    QTest::newRow("three dots") << "...";
}

void SafeNameTest::testOnlyDotsRefused()
{
    QFETCH(QString, name);
    QVERIFY_THROWS_EXCEPTION(Error, safeNameComponent(name));
}

QTEST_GUILESS_MAIN(SafeNameTest)
#include "safe_name_test.moc"
