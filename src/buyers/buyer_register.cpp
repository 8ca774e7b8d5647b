// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "buyers/buyer_register.h"

#include "buyers/register_back_end.h"
#include "buyers/register_failure.h"
#include "buyers/register_sql.h"
#include "model/error.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <utility>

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

BuyerRecord currentRecord(const QSqlQuery &query)
{
    BuyerRecord record;
    record.id = fieldText(query, "ID");
    record.name = fieldText(query, "Gfmc");
    record.details.taxNumber = fieldText(query, "Gfsh");
    record.details.bankAccount = fieldText(query, "Gfyhzh");
    record.details.addressPhone = fieldText(query, "Gfdzdh");
    record.details.reviewer = fieldText(query, "Fhr");
    record.details.payee = fieldText(query, "Skr");
    return record;
}

// One slice of a lock wait: a statement waits this long for a lock held elsewhere before the
// register tries again, so that the window answers between the tries.
constexpr int LockSliceMs = 100;

// A lock held elsewhere outlasted one slice of the wait. Never leaves the register: the operation
// is tried again, or the wait is over and the clerk is told.
struct LockBusy
{
    QString readable;
    QString technical;
};

// A failed statement as the clerk is told of it. A break while the commit was under way leaves
// the outcome unknown: the server may have stored it just before the connection went.
[[noreturn]] void storeFailed(const RegisterBackEnd &backEnd, const QString &connectionName,
                              const QSqlError &error, bool committing = false)
{
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    RegisterFailure failure = backEnd.classify(error, db);
    const QString readable = readableStoreText(error.databaseText(), error.driverText());
    const QString technical = error.text().trimmed();
    if (failure == RegisterFailure::LockTimeout)
        throw LockBusy{readable, technical};
    if (committing && failure == RegisterFailure::ConnectionLost)
        failure = RegisterFailure::OutcomeUnknown;
    throw RegisterError(failure, readable, technical);
}

// Runs one statement with its bound values; a failure ends the command with the store's text.
QSqlQuery run(const RegisterBackEnd &backEnd, const QString &connectionName,
              const QString &statement, std::initializer_list<QVariant> values)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        storeFailed(backEnd, connectionName, query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        storeFailed(backEnd, connectionName, query.lastError());
    return query;
}

// A statement without values, run directly (transaction control cannot be prepared everywhere).
void runPlain(const RegisterBackEnd &backEnd, const QString &connectionName,
              const QString &statement, bool committing = false)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    if (!query.exec(statement))
        storeFailed(backEnd, connectionName, query.lastError(), committing);
}

// Points a connection that has just opened at the register's lock wait. Answers the failure.
QSqlError setUpSession(const RegisterBackEnd &backEnd, const QSqlDatabase &db, int lockWaitMs)
{
    QSqlQuery query(db);
    for (const QString &statement : backEnd.sessionSetup(lockWaitMs)) {
        if (!query.exec(statement))
            return query.lastError();
    }
    return {};
}

} // namespace

// One transaction, rolled back unless committed, so an error in the middle leaves the register
// as it was. Saves open it under the back end's lock against concurrent appends.
class BuyerRegister::Transaction
{
public:
    Transaction(const QString &connection, const RegisterBackEnd &backEnd, const QStringList &begin)
        : m_connection(connection)
        , m_backEnd(backEnd)
    {
        runPlain(m_backEnd, m_connection, begin.first());
        try {
            for (qsizetype i = 1; i < begin.size(); ++i)
                runPlain(m_backEnd, m_connection, begin.at(i));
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
        // A COMMIT that failed is rolled back all the same: SQLite keeps the transaction open
        // when it could not get the file's lock to write.
        runPlain(m_backEnd, m_connection, QStringLiteral("COMMIT"), true);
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
    const RegisterBackEnd &m_backEnd;
    bool m_open = false;
};

BuyerRegister::BuyerRegister()
    : m_connectionName(QStringLiteral("kpxml_buyers_")
                       + QString::number(nextConnectionNumber.fetch_add(1)))
{
}

BuyerRegister::~BuyerRegister()
{
    closeConnection();
}

void BuyerRegister::closeConnection()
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

OpenResult BuyerRegister::open(const RegisterLocation &location)
{
    // A connection is tied to its driver: a register elsewhere gets a connection of its own.
    closeConnection();
    m_opened = false;
    m_backEnd = makeBackEnd(location);
    m_lockWait = location.lockWait;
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
    // the table is what shows whether this is a register. The lock wait is set first, so that a
    // table another session holds locked keeps start-up waiting no longer than a command.
    QString failure = setUpSession(*m_backEnd, db, lockSliceMs()).text();
    QElapsedTimer waited;
    waited.start();
    while (failure.isEmpty()) {
        QSqlQuery probe(db);
        if (probe.exec(sql::probe()))
            break;
        const QSqlError error = probe.lastError();
        if (m_backEnd->classify(error, db) != RegisterFailure::LockTimeout || !waitAgain(waited)) {
            failure = error.text();
        }
    }
    if (!failure.isEmpty()) {
        db.close();
        return {false, failure};
    }
    m_opened = true;
    return {true, {}};
}

bool BuyerRegister::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName)
        && QSqlDatabase::database(m_connectionName, false).isOpen();
}

void BuyerRegister::setWaitHook(std::function<void()> hook)
{
    m_waitHook = std::move(hook);
}

int BuyerRegister::lockSliceMs() const
{
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_lockWait);
    return static_cast<int>(std::clamp<qint64>(wait.count(), 1, LockSliceMs));
}

QString BuyerRegister::liveConnection()
{
    if (!m_backEnd || !m_opened)
        throw Error(QStringLiteral("购方信息库未打开"));
    // Nothing of this operation has been sent yet, so opening again and going on is safe. The
    // PostgreSQL driver closes a connection itself once it has seen it break.
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen() || m_backEnd->connectionLost(db)) {
        db.close();
        QSqlError failure;
        if (!db.open())
            failure = db.lastError();
        else
            failure = setUpSession(*m_backEnd, db, lockSliceMs());
        if (failure.isValid()) {
            db.close();
            throw RegisterError(RegisterFailure::Unreachable,
                                readableStoreText(failure.databaseText(), failure.driverText()),
                                failure.text().trimmed());
        }
    }
    return m_connectionName;
}

template<typename Operation>
auto BuyerRegister::waitingForLocks(Operation operation)
{
    // Each try waits one slice for a lock held elsewhere; a try that gave up has changed nothing
    // (its transaction is rolled back), so trying again is safe.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            return operation(liveConnection());
        } catch (const LockBusy &busy) {
            if (!waitAgain(waited))
                throw RegisterError(RegisterFailure::LockTimeout, busy.readable, busy.technical);
        }
    }
}

bool BuyerRegister::waitAgain(const QElapsedTimer &waited)
{
    const qint64 limitMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_lockWait).count();
    if (waited.elapsed() >= limitMs)
        return false;
    if (m_waitHook)
        m_waitHook();
    // A store that answers "busy" at once must not make this a tight loop.
    QThread::msleep(LockSliceMs / 10);
    return true;
}

QStringList BuyerRegister::buyerNames()
{
    return waitingForLocks([&](const QString &connection) {
        QSqlQuery query = run(*m_backEnd, connection, sql::listNames(), {});
        QStringList names;
        while (query.next())
            names.append(fieldText(query, "Gfmc"));
        return names;
    });
}

QList<BuyerRecord> BuyerRegister::records()
{
    return waitingForLocks([&](const QString &connection) {
        QSqlQuery query = run(*m_backEnd, connection, sql::listRecords(), {});
        QList<BuyerRecord> records;
        while (query.next())
            records.append(currentRecord(query));
        return records;
    });
}

BuyerRecord BuyerRegister::findByName(const QString &name)
{
    return waitingForLocks([&](const QString &connection) {
        QSqlQuery query = run(*m_backEnd, connection, sql::findByName(), {textValue(name)});
        return query.next() ? currentRecord(query) : BuyerRecord();
    });
}

void BuyerRegister::insert(const QString &connection, const BuyerRecord &record)
{
    run(*m_backEnd, connection, sql::append(),
        {textValue(record.name), textValue(record.details.taxNumber),
         textValue(record.details.bankAccount), textValue(record.details.addressPhone),
         textValue(record.details.reviewer), textValue(record.details.payee)});
}

void BuyerRegister::append(const BuyerRecord &record)
{
    waitingForLocks([&](const QString &connection) { insert(connection, record); });
}

bool BuyerRegister::appendIfNew(const BuyerRecord &record)
{
    return waitingForLocks([&](const QString &connection) {
        Transaction transaction(connection, *m_backEnd, m_backEnd->beginGuarded());
        {
            QSqlQuery query = run(*m_backEnd, connection, sql::listNames(), {});
            while (query.next()) {
                // Compared here, exactly, rather than by the store's equality.
                if (fieldText(query, "Gfmc") == record.name)
                    return false;
            }
        }
        insert(connection, record);
        transaction.commit();
        return true;
    });
}

bool BuyerRegister::appendAllIntoEmpty(const QList<BuyerRecord> &records)
{
    return waitingForLocks([&](const QString &connection) {
        Transaction transaction(connection, *m_backEnd, m_backEnd->beginGuarded());
        {
            QSqlQuery query = run(*m_backEnd, connection, sql::countAll(), {});
            if (query.next() && query.value(0).toLongLong() > 0)
                return false;
        }
        for (const BuyerRecord &record : records)
            insert(connection, record);
        transaction.commit();
        return true;
    });
}

bool BuyerRegister::updateById(const QString &id, const BuyerRecord &record)
{
    // The ID comes back as the decimal text the register gave out; anything else names no record.
    bool isNumber = false;
    const qlonglong key = id.toLongLong(&isNumber);
    if (!isNumber)
        return false;
    return waitingForLocks([&](const QString &connection) {
        Transaction transaction(connection, *m_backEnd, {m_backEnd->beginChange()});
        const QSqlQuery query =
            run(*m_backEnd, connection, sql::updateById(),
                {textValue(record.name), textValue(record.details.taxNumber),
                 textValue(record.details.bankAccount), textValue(record.details.addressPhone),
                 textValue(record.details.reviewer), textValue(record.details.payee), key});
        const bool changed = query.numRowsAffected() > 0;
        transaction.commit();
        return changed;
    });
}

int BuyerRegister::countByName(const QString &name)
{
    return waitingForLocks([&](const QString &connection) {
        QSqlQuery query = run(*m_backEnd, connection, sql::countByName(), {textValue(name)});
        return query.next() ? query.value(0).toInt() : 0;
    });
}

void BuyerRegister::deleteByName(const QString &name)
{
    waitingForLocks([&](const QString &connection) {
        Transaction transaction(connection, *m_backEnd, {m_backEnd->beginChange()});
        run(*m_backEnd, connection, sql::deleteByName(), {textValue(name)});
        transaction.commit();
    });
}

} // namespace kpxml
