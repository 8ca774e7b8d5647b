// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "buyers/register_file.h"
#include "buyers/register_location.h"
#include "support/scratch_server.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace kpxml::test {

// An empty register, plus a second connection of its own through which a test plays "another
// program" or "another clerk": raw inserts with NULLs or blanks, triggers that make the store fail.
// The register is a file in a temporary folder, or, when the test runs for the server back end
// (KPXML_TEST_REGISTER=postgresql) or asks for it, a fresh CustomerInfo table on the test server;
// the same cases run against both.
class RegisterFixture
{
public:
    enum class BackEnd { AsConfigured, File, Server };

    explicit RegisterFixture(BackEnd backEnd = BackEnd::AsConfigured)
        : m_onServer(backEnd == BackEnd::AsConfigured ? registerOnServer()
                                                      : backEnd == BackEnd::Server)
    {
        if (!m_onServer) {
            m_path = registerPath(ProgramFolder(m_dir.path()));
            createEmptyRegister(m_path);
            return;
        }
        const QString database = processDatabase();
        if (database.isEmpty())
            qFatal("the PostgreSQL test server is not running (KPXML_TEST_PG_INFO)");
        m_connectionString = scratchConnection(database);
        // A new table each time: the identity column starts again at 1, as a new file would.
        const QString failure = exec(QStringLiteral("DROP TABLE IF EXISTS CustomerInfo"));
        if (!failure.isEmpty())
            qFatal("%s", qPrintable(failure));
        createServerRegister(m_connectionString);
    }
    ~RegisterFixture()
    {
        if (QSqlDatabase::contains(m_connection)) {
            QSqlDatabase::database(m_connection, false).close();
            QSqlDatabase::removeDatabase(m_connection);
        }
    }
    RegisterFixture(const RegisterFixture &) = delete;
    RegisterFixture &operator=(const RegisterFixture &) = delete;

    bool onServer() const { return m_onServer; }
    RegisterLocation location() const
    {
        return m_onServer ? RegisterLocation::server(m_connectionString)
                          : RegisterLocation::file(m_path);
    }
    // The file register's path and folder (file back end only).
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    // The server register's connection string (server back end only).
    QString connectionString() const { return m_connectionString; }

    // The side connection to the register, opened on first use.
    QSqlDatabase side()
    {
        if (!QSqlDatabase::contains(m_connection)) {
            QSqlDatabase db = QSqlDatabase::addDatabase(
                m_onServer ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_connection);
            if (m_onServer) {
                db.setHostName(scratchServerFolder());
                db.setDatabaseName(processDatabase());
                db.setUserName(QStringLiteral("postgres"));
            } else {
                db.setDatabaseName(m_path);
            }
        }
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (!db.isOpen())
            db.open();
        return db;
    }

    // Runs one statement on the side connection; answers the store's error text, empty on success.
    // Without values the statement is run as it is (PostgreSQL cannot prepare DDL).
    QString exec(const QString &statement, const QVariantList &values = {})
    {
        QString failure;
        {
            QSqlDatabase db = side();
            QSqlQuery query(db);
            bool done = false;
            if (values.isEmpty()) {
                done = query.exec(statement);
            } else if (query.prepare(statement)) {
                for (const QVariant &value : values)
                    query.addBindValue(value);
                done = query.exec();
            }
            if (!done)
                failure = query.lastError().text();
        }
        return failure;
    }

    // Every record as "ID|Gfmc|Gfsh|Gfyhzh|Gfdzdh|Fhr|Skr", NULL shown as <null>, in ID order.
    QStringList dump()
    {
        QStringList rows;
        QSqlDatabase db = side();
        QSqlQuery query(QStringLiteral("SELECT ID, Gfmc, Gfsh, Gfyhzh, Gfdzdh, Fhr, Skr "
                                       "FROM CustomerInfo ORDER BY ID"),
                        db);
        while (query.next()) {
            QStringList cells;
            for (int i = 0; i < 7; ++i)
                cells.append(query.isNull(i) ? QStringLiteral("<null>")
                                             : query.value(i).toString());
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }

    // Makes the store refuse every statement of one kind ("INSERT", "UPDATE" or "DELETE").
    void refuse(const QString &kind)
    {
        QString failure;
        if (m_onServer) {
            failure =
                exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_by_test() RETURNS trigger "
                                    "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
                                    "'refused by test'; END $$"));
            if (failure.isEmpty()) {
                failure =
                    exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON CustomerInfo "
                                        "FOR EACH STATEMENT EXECUTE FUNCTION refuse_by_test()")
                             .arg(kind));
            }
        } else {
            failure =
                exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON CustomerInfo BEGIN "
                                    "SELECT RAISE(ABORT, 'refused by test'); END")
                         .arg(kind));
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

private:
    bool m_onServer;
    QTemporaryDir m_dir;
    QString m_path;
    QString m_connectionString;
    QString m_connection =
        QStringLiteral("register_fixture_%1").arg(reinterpret_cast<quintptr>(this));
};

} // namespace kpxml::test
