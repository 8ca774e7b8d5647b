// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "buyers/register_file.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace kpxml::test {

// A register in a temporary folder, plus a second connection of its own through which a test
// plays "another program": raw inserts with NULLs or blanks, triggers that make the store fail.
class RegisterFixture
{
public:
    RegisterFixture()
        : m_path(registerPath(m_dir.path() + QLatin1Char('/')))
    {
        createEmptyRegister(m_path);
    }
    ~RegisterFixture() { QSqlDatabase::removeDatabase(m_connection); }
    RegisterFixture(const RegisterFixture &) = delete;
    RegisterFixture &operator=(const RegisterFixture &) = delete;

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // The side connection to the register, opened on first use.
    QSqlDatabase side()
    {
        QSqlDatabase db = QSqlDatabase::contains(m_connection)
            ? QSqlDatabase::database(m_connection)
            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        if (!db.isOpen()) {
            db.setDatabaseName(m_path);
            db.open();
        }
        return db;
    }

    // Runs one statement on the side connection; answers the store's error text, empty on success.
    QString exec(const QString &statement, const QVariantList &values = {})
    {
        QString failure;
        {
            QSqlDatabase db = side();
            QSqlQuery query(db);
            query.prepare(statement);
            for (const QVariant &value : values)
                query.addBindValue(value);
            if (!query.exec())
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
                cells.append(query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }

    // Makes the store refuse every statement of one kind ("INSERT", "UPDATE" or "DELETE").
    void refuse(const QString &kind)
    {
        const QString failure = exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON "
                                                    "CustomerInfo BEGIN SELECT RAISE(ABORT, "
                                                    "'refused by test'); END")
                                         .arg(kind));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_connection = QStringLiteral("register_fixture_%1").arg(reinterpret_cast<quintptr>(this));
};

} // namespace kpxml::test
