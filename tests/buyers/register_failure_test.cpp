// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The store's words as a clerk reads them, from texts the drivers give (the server tests meet the
// live ones; these are the shapes that are hard to provoke there).
#include "buyers/register_failure.h"

#include <QTest>

using namespace kpxml;
using namespace Qt::StringLiterals;

class RegisterFailureTest : public QObject
{
    Q_OBJECT

private slots:
    void testReadableStoreText_data()
    {
        QTest::addColumn<QString>("databaseText");
        QTest::addColumn<QString>("driverText");
        QTest::addColumn<QString>("readable");
        QTest::newRow("connection gone, libpq's hint lines, empty code")
            << u"server closed the connection unexpectedly\n\tThis probably means the server "
               "terminated abnormally\n\tbefore or while processing the request.\n()"_s
            << u"QPSQL: 无法准备语句"_s << u"server closed the connection unexpectedly"_s;
        QTest::newRow("statement quoted under the message")
            << u"ERROR:  relation \"customerinfo\" does not exist\nLINE 1: PREPARE qpsqlpstmt_3 "
               "AS SELECT Gfmc FROM CustomerInfo ORDER BY ID\n                                   "
               "         ^\n(42P01)"_s
            << u"QPSQL: Unable to prepare statement"_s
            << u"ERROR: relation \"customerinfo\" does not exist"_s;
        QTest::newRow("ended by the administrator, then gone")
            << u"FATAL:  terminating connection due to administrator command\nserver closed the "
               "connection unexpectedly\n\tThis probably means the server terminated abnormally\n"
               "(57P01)"_s
            << u"QPSQL: Unable to create query"_s
            << u"FATAL: terminating connection due to administrator command server closed the "
               "connection unexpectedly"_s;
        QTest::newRow("SQLite keeps its words")
            << u"database is locked"_s << u"Unable to fetch row"_s << u"database is locked"_s;
        QTest::newRow("no words from the store: the driver's")
            << QString() << u"QPSQL: Unable to connect"_s << u"QPSQL: Unable to connect"_s;
    }

    void testReadableStoreText()
    {
        QFETCH(QString, databaseText);
        QFETCH(QString, driverText);
        QFETCH(QString, readable);
        QCOMPARE(readableStoreText(databaseText, driverText), readable);
    }
};

QTEST_APPLESS_MAIN(RegisterFailureTest)
#include "register_failure_test.moc"
