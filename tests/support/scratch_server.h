// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

namespace kpxml::test {

// The throw-away PostgreSQL server that the test command starts before the register's server
// tests and stops after them (scripts/pg_scratch.sh, a CTest fixture). It listens only on a Unix
// socket in its own folder; the superuser postgres logs in without a password there, the role
// kpxml_clerk only with one.

// Whether this run of a register test is meant for the server back end.
inline bool registerOnServer()
{
    return qEnvironmentVariable("KPXML_TEST_REGISTER") == u"postgresql";
}

// The server's socket folder; empty when the test runs without the server.
inline QString scratchServerFolder()
{
    QFile info(qEnvironmentVariable("KPXML_TEST_PG_INFO"));
    if (!info.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(info.readAll()).trimmed();
}

// A connection string to one database of the server as the superuser.
inline QString scratchConnection(const QString &database)
{
    return QStringLiteral("host='%1' dbname='%2' user=postgres")
        .arg(scratchServerFolder(), database);
}

// Runs statements through a connection of its own; answers the store's error text, empty on success.
inline QString runOnScratchServer(const QString &database, const QStringList &statements)
{
    const QString name = QStringLiteral("scratch_admin_%1").arg(database);
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(scratchServerFolder());
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("postgres"));
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery query(db);
            for (const QString &statement : statements) {
                if (!query.exec(statement)) {
                    failure = query.lastError().text();
                    break;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

// A database of this test process's own on the server, made at the first call: test programs
// run side by side, each in its own database. Empty when it could not be made.
inline QString processDatabase()
{
    static const QString name = [] {
        const QString wanted = QStringLiteral("t_%1_%2")
                                   .arg(QCoreApplication::applicationName())
                                   .arg(QCoreApplication::applicationPid())
                                   .toLower();
        const QString failure =
            runOnScratchServer(QStringLiteral("postgres"),
                               {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(wanted),
                                QStringLiteral("CREATE DATABASE %1").arg(wanted)});
        if (!failure.isEmpty())
            qWarning("cannot make a database on the test server: %s", qPrintable(failure));
        return failure.isEmpty() ? wanted : QString();
    }();
    return name;
}

} // namespace kpxml::test
