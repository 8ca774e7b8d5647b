// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "buyers/buyer_database.h"

#include "buyers/register_sql.h"
#include "model/error.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <atomic>

namespace kpxml {

namespace {

std::atomic<unsigned> nextConnectionNumber{0};

// A null QString binds as SQL NULL; the register stores empty text instead.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QString fieldText(const QSqlQuery &query, const char *column)
{
    // A NULL value reads as empty text.
    return query.value(QLatin1StringView(column)).toString();
}

// Runs one statement with its bound values; a failure ends the command with the store's text.
QSqlQuery run(const QString &connectionName, const QString &statement,
              std::initializer_list<QVariant> values)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw Error(query.lastError().text());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw Error(query.lastError().text());
    return query;
}

} // namespace

TBuyerDatabase::TBuyerDatabase()
    : m_connectionName(QStringLiteral("kpxml_buyers_")
                       + QString::number(nextConnectionNumber.fetch_add(1)))
{
}

TBuyerDatabase::~TBuyerDatabase()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // The handle must be gone before removeDatabase, or Qt warns that it is still in use.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool TBuyerDatabase::OpenDatabase(const QString &path)
{
    m_openError.clear();
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? QSqlDatabase::database(m_connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.close();
    if (!db.isValid()) {
        m_openError = db.lastError().text();
        return false;
    }
    // mode=rw makes a missing file an error instead of a new empty database. The URI comes from
    // QUrl so that "#", "?", "%", spaces and non-ASCII characters in the path are encoded.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
                       + QStringLiteral("?mode=rw"));
    if (!db.open()) {
        m_openError = db.lastError().text();
        return false;
    }
    // SQLite opens any file lazily; reading the table is what shows whether this is a register.
    QSqlQuery probe(db);
    if (!probe.exec(sql::probe())) {
        m_openError = probe.lastError().text();
        probe = QSqlQuery();
        db.close();
        return false;
    }
    return true;
}

bool TBuyerDatabase::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName)
        && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QString TBuyerDatabase::openError() const
{
    return m_openError;
}

QStringList TBuyerDatabase::ListBuyerNames()
{
    QSqlQuery query = run(m_connectionName, sql::listNames(), {});
    QStringList names;
    while (query.next())
        names.append(fieldText(query, "Gfmc"));
    return names;
}

TBuyerRecord TBuyerDatabase::FindBuyerByName(const QString &name)
{
    QSqlQuery query = run(m_connectionName, sql::findByName(), {textValue(name)});
    TBuyerRecord record;
    if (!query.next())
        return record;
    record.ID = fieldText(query, "ID");
    record.Gfmc = fieldText(query, "Gfmc");
    record.Gfsh = fieldText(query, "Gfsh");
    record.Gfyhzh = fieldText(query, "Gfyhzh");
    record.Gfdzdh = fieldText(query, "Gfdzdh");
    record.Fhr = fieldText(query, "Fhr");
    record.Skr = fieldText(query, "Skr");
    return record;
}

void TBuyerDatabase::AppendBuyer(const TBuyerRecord &record)
{
    run(m_connectionName, sql::append(),
        {textValue(record.Gfmc), textValue(record.Gfsh), textValue(record.Gfyhzh),
         textValue(record.Gfdzdh), textValue(record.Fhr), textValue(record.Skr)});
}

bool TBuyerDatabase::UpdateBuyerById(const QString &id, const TBuyerRecord &record)
{
    // The ID comes back as the decimal text the register gave out; anything else names no record.
    bool isNumber = false;
    const qlonglong key = id.toLongLong(&isNumber);
    if (!isNumber)
        return false;
    const QSqlQuery query = run(m_connectionName, sql::updateById(),
                                {textValue(record.Gfmc), textValue(record.Gfsh),
                                 textValue(record.Gfyhzh), textValue(record.Gfdzdh),
                                 textValue(record.Fhr), textValue(record.Skr), key});
    return query.numRowsAffected() > 0;
}

int TBuyerDatabase::CountBuyersByName(const QString &name)
{
    QSqlQuery query = run(m_connectionName, sql::countByName(), {textValue(name)});
    return query.next() ? query.value(0).toInt() : 0;
}

void TBuyerDatabase::DeleteBuyersByName(const QString &name)
{
    run(m_connectionName, sql::deleteByName(), {textValue(name)});
}

} // namespace kpxml
