// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The store's words as a clerk reads them, from texts the drivers give (the server tests meet the
// live ones; these are the shapes that are hard to provoke there).
#include "buyers/register_failure.h"

#include <QTest>

using namespace kpxml;

// Checks how readableStoreText() turns a database text and a driver text into the one line a clerk
// reads. Each data row feeds both texts and the expected line to a single comparison, so a new
// shape needs only a new row. The rows fix the rules: the error's own lines stay, while hints,
// quoted SQL and the code in brackets go, and the driver's text serves when the database gave
// none.
class RegisterFailureTest : public QObject
{
    Q_OBJECT

private slots:
    void testReadableStoreText_data()
    {
        QTest::addColumn<QString>("databaseText");
        QTest::addColumn<QString>("driverText");
        QTest::addColumn<QString>("readable");
        // The tab-indented hint lines and the bare "()" of an empty error code are dropped.
        QTest::newRow("connection gone, libpq's hint lines, empty code")
            << QStringLiteral(
                   "server closed the connection unexpectedly\n\tThis probably means the server "
                   "terminated abnormally\n\tbefore or while processing the request.\n()")
            << QStringLiteral("QPSQL: 无法准备语句")
            << QStringLiteral("server closed the connection unexpectedly");
        QTest::newRow("statement quoted under the message")
            << QStringLiteral(
                   "ERROR:  relation \"customerinfo\" does not exist\nLINE 1: PREPARE qpsqlpstmt_3 "
                   "AS SELECT Gfmc FROM CustomerInfo ORDER BY ID\n                                 "
                   "  "
                   "         ^\n(42P01)")
            << QStringLiteral("QPSQL: Unable to prepare statement")
            << QStringLiteral("ERROR: relation \"customerinfo\" does not exist");
        // Two messages in one text are both kept, joined by a space where the line break was.
        QTest::newRow("ended by the administrator, then gone")
            << QStringLiteral(
                   "FATAL:  terminating connection due to administrator command\nserver closed the "
                   "connection unexpectedly\n\tThis probably means the server terminated "
                   "abnormally\n"
                   "(57P01)")
            << QStringLiteral("QPSQL: Unable to create query")
            << QStringLiteral(
                   "FATAL: terminating connection due to administrator command server closed the "
                   "connection unexpectedly");
        QTest::newRow("SQLite keeps its words")
            << QStringLiteral("database is locked") << QStringLiteral("Unable to fetch row")
            << QStringLiteral("database is locked");
        QTest::newRow("no words from the store: the driver's")
            << QString() << QStringLiteral("QPSQL: Unable to connect")
            << QStringLiteral("QPSQL: Unable to connect");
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
