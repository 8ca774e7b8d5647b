// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "buyers/buyer_database.h"

#include "buyers/register_back_end.h"
#include "buyers/register_sql.h"
#include "model/error.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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
    // A NULL value reads as empty text. Column names are matched without regard to letter case,
    // as PostgreSQL folds them to lower case.
    return query.value(QLatin1StringView(column)).toString();
}

TBuyerRecord currentRecord(const QSqlQuery &query)
{
    TBuyerRecord record;
    record.ID = fieldText(query, "ID");
    record.Gfmc = fieldText(query, "Gfmc");
    record.Gfsh = fieldText(query, "Gfsh");
    record.Gfyhzh = fieldText(query, "Gfyhzh");
    record.Gfdzdh = fieldText(query, "Gfdzdh");
    record.Fhr = fieldText(query, "Fhr");
    record.Skr = fieldText(query, "Skr");
    return record;
}

// The store's own text for a failure. The PostgreSQL driver gives none for a statement sent on a
// connection it already knows to be broken.
QString storeError(const QSqlError &error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("与购方信息库的连接已断开") : text;
}

// The store's failure as the user is told of it. Another program holding the register (SQLite
// answers BUSY or LOCKED once its wait is over) is named plainly: the statement did not run, so
// nothing is half-done, and trying again later is the remedy.
[[noreturn]] void storeFailed(const QString &connectionName, const QSqlError &error)
{
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber) & 0xFF; // the primary result code
    constexpr int SqliteBusy = 5;
    constexpr int SqliteLocked = 6;
    const bool sqlite =
        QSqlDatabase::database(connectionName, false).driverName() == QLatin1StringView("QSQLITE");
    if (sqlite && isNumber && (code == SqliteBusy || code == SqliteLocked))
        throw Error(QStringLiteral("购方信息库正被其他程序使用（已锁定），本次操作没有执行。"
                                   "请关闭使用它的程序或稍后再试。（%1）")
                        .arg(error.text()));
    throw Error(storeError(error));
}

// Runs one statement with its bound values; a failure ends the command with the store's text.
QSqlQuery run(const QString &connectionName, const QString &statement,
              std::initializer_list<QVariant> values)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        storeFailed(connectionName, query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        storeFailed(connectionName, query.lastError());
    return query;
}

// A statement without values, run directly (transaction control cannot be prepared everywhere).
void runPlain(const QString &connectionName, const QString &statement)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    if (!query.exec(statement))
        storeFailed(connectionName, query.lastError());
}

} // namespace

// One transaction under the back end's lock against concurrent appends. Rolled back unless
// committed, so an error in the middle leaves the register as it was.
class TBuyerDatabase::Transaction
{
public:
    Transaction(const QString &connection, const RegisterBackEnd &backEnd)
        : m_connection(connection)
    {
        const QStringList begin = backEnd.beginGuarded();
        runPlain(m_connection, begin.first());
        try {
            for (qsizetype i = 1; i < begin.size(); ++i)
                runPlain(m_connection, begin.at(i));
        } catch (...) {
            rollback();
            throw;
        }
        m_open = true;
    }
    ~Transaction()
    {
        if (m_open)
            rollback();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit()
    {
        runPlain(m_connection, QStringLiteral("COMMIT"));
        m_open = false;
    }

private:
    void rollback() noexcept
    {
        // A connection that broke is closed by the driver, and the server has undone the
        // transaction already.
        const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (!db.isOpen())
            return;
        QSqlQuery query(db);
        query.exec(QStringLiteral("ROLLBACK"));
    }

    QString m_connection;
    bool m_open = false;
};

TBuyerDatabase::TBuyerDatabase()
    : m_connectionName(QStringLiteral("kpxml_buyers_")
                       + QString::number(nextConnectionNumber.fetch_add(1)))
{
}

TBuyerDatabase::~TBuyerDatabase()
{
    closeConnection();
}

void TBuyerDatabase::closeConnection()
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

OpenResult TBuyerDatabase::OpenDatabase(const RegisterLocation &location)
{
    // A connection is tied to its driver: a register elsewhere gets a connection of its own.
    closeConnection();
    m_opened = false;
    m_backEnd = makeBackEnd(location);
    if (!location.refusal.isEmpty())
        return {false, location.refusal};
    QSqlDatabase db = QSqlDatabase::addDatabase(m_backEnd->driver(), m_connectionName);
    if (!db.isValid())
        return {false, db.lastError().text()};
    if (const QString failure = m_backEnd->configure(db); !failure.isEmpty())
        return {false, failure};
    if (!db.open())
        return {false, db.lastError().text()};
    // SQLite opens any file lazily, and a server may hold no register in this database: reading
    // the table is what shows whether this is a register.
    QSqlQuery probe(db);
    if (!probe.exec(sql::probe())) {
        OpenResult refused{false, probe.lastError().text()};
        probe = QSqlQuery();
        db.close();
        return refused;
    }
    m_opened = true;
    return {true, {}};
}

bool TBuyerDatabase::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName)
        && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QString TBuyerDatabase::liveConnection()
{
    if (!m_backEnd || !m_opened)
        return m_connectionName;
    // Nothing of this operation has been sent yet, so opening again and going on is safe. The
    // PostgreSQL driver closes a connection itself once it has seen it break.
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen() || m_backEnd->connectionLost(db)) {
        db.close();
        if (!db.open())
            throw Error(storeError(db.lastError()));
    }
    return m_connectionName;
}

QStringList TBuyerDatabase::ListBuyerNames()
{
    QSqlQuery query = run(liveConnection(), sql::listNames(), {});
    QStringList names;
    while (query.next())
        names.append(fieldText(query, "Gfmc"));
    return names;
}

QList<TBuyerRecord> TBuyerDatabase::ListBuyers()
{
    QSqlQuery query = run(liveConnection(), sql::listRecords(), {});
    QList<TBuyerRecord> records;
    while (query.next())
        records.append(currentRecord(query));
    return records;
}

TBuyerRecord TBuyerDatabase::FindBuyerByName(const QString &name)
{
    QSqlQuery query = run(liveConnection(), sql::findByName(), {textValue(name)});
    return query.next() ? currentRecord(query) : TBuyerRecord();
}

void TBuyerDatabase::insert(const QString &connection, const TBuyerRecord &record)
{
    run(connection, sql::append(),
        {textValue(record.Gfmc), textValue(record.Gfsh), textValue(record.Gfyhzh),
         textValue(record.Gfdzdh), textValue(record.Fhr), textValue(record.Skr)});
}

void TBuyerDatabase::AppendBuyer(const TBuyerRecord &record)
{
    insert(liveConnection(), record);
}

bool TBuyerDatabase::AppendNewBuyer(const TBuyerRecord &record)
{
    const QString connection = liveConnection();
    if (!m_backEnd)
        throw Error(QStringLiteral("购方信息库未打开"));
    Transaction transaction(connection, *m_backEnd);
    {
        QSqlQuery query = run(connection, sql::listNames(), {});
        while (query.next()) {
            // Compared here, exactly, rather than by the store's equality.
            if (fieldText(query, "Gfmc") == record.Gfmc)
                return false;
        }
    }
    insert(connection, record);
    transaction.commit();
    return true;
}

bool TBuyerDatabase::AppendAllIntoEmpty(const QList<TBuyerRecord> &records)
{
    const QString connection = liveConnection();
    if (!m_backEnd)
        throw Error(QStringLiteral("购方信息库未打开"));
    Transaction transaction(connection, *m_backEnd);
    {
        QSqlQuery query = run(connection, sql::countAll(), {});
        if (query.next() && query.value(0).toLongLong() > 0)
            return false;
    }
    for (const TBuyerRecord &record : records)
        insert(connection, record);
    transaction.commit();
    return true;
}

bool TBuyerDatabase::UpdateBuyerById(const QString &id, const TBuyerRecord &record)
{
    // The ID comes back as the decimal text the register gave out; anything else names no record.
    bool isNumber = false;
    const qlonglong key = id.toLongLong(&isNumber);
    if (!isNumber)
        return false;
    const QSqlQuery query =
        run(liveConnection(), sql::updateById(),
            {textValue(record.Gfmc), textValue(record.Gfsh), textValue(record.Gfyhzh),
             textValue(record.Gfdzdh), textValue(record.Fhr), textValue(record.Skr), key});
    return query.numRowsAffected() > 0;
}

int TBuyerDatabase::CountBuyersByName(const QString &name)
{
    QSqlQuery query = run(liveConnection(), sql::countByName(), {textValue(name)});
    return query.next() ? query.value(0).toInt() : 0;
}

void TBuyerDatabase::DeleteBuyersByName(const QString &name)
{
    run(liveConnection(), sql::deleteByName(), {textValue(name)});
}

} // namespace kpxml
