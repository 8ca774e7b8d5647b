// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The register on a PostgreSQL server that the clerks of an office share.
#include "buyers/libpq_library.h"
#include "buyers/register_back_end.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <memory>
#include <utility>

namespace kpxml {

namespace {

// Seconds to wait for the server before start-up gives up, unless the connection string or
// PGCONNECT_TIMEOUT says otherwise. libpq alone would wait as long as the network does.
constexpr auto ConnectTimeout = "5";

// The key of the transaction-level advisory lock under which a save tests for the name and adds
// the record ("kpxml" in ASCII, then 1). Advisory locks are per database, so registers in other
// databases of the server do not wait for each other.
constexpr qint64 AppendLockKey = 0x6b70786d6c01;

using Keywords = QList<std::pair<QString, QString>>;

// The keywords a libpq connection string or postgresql:// URI sets, in libpq's own reading of it.
// Answers libpq's reason when it is not a connection string.
QString parseConnection(const QString &text, Keywords &keywords)
{
    QString unavailable;
    const LibpqFunctions *pq = libpq(&unavailable);
    if (!pq)
        return unavailable;
    char *failure = nullptr;
    std::unique_ptr<PQconninfoOption, decltype(pq->conninfoFree)> options(
        pq->conninfoParse(text.toUtf8().constData(), &failure), pq->conninfoFree);
    if (!options) {
        const QString reason =
            failure ? QString::fromUtf8(failure).trimmed() : QStringLiteral("out of memory");
        pq->freemem(failure);
        return reason;
    }
    for (const PQconninfoOption *o = options.get(); o->keyword; ++o) {
        if (o->val)
            keywords.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
    }
    return {};
}

bool hasKeyword(const Keywords &keywords, QStringView name)
{
    for (const auto &[key, value] : keywords) {
        if (key == name)
            return true;
    }
    return false;
}

QString quoted(const QString &value)
{
    QString text = value;
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + text + u'\'';
}

class ServerBackEnd final : public RegisterBackEnd
{
public:
    explicit ServerBackEnd(const QString &connection)
        : m_connection(connection)
    {
    }

    QString driver() const override { return QStringLiteral("QPSQL"); }

    QString configure(QSqlDatabase &db) const override
    {
        Keywords keywords;
        if (const QString failure = parseConnection(m_connection, keywords); !failure.isEmpty())
            return failure;
        if (!hasKeyword(keywords, u"connect_timeout")
            && qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT"))
            keywords.append(
                {QStringLiteral("connect_timeout"), QString::fromLatin1(ConnectTimeout)});
        if (!hasKeyword(keywords, u"application_name"))
            keywords.append({QStringLiteral("application_name"), QStringLiteral("kpxml")});

        // The driver quotes these itself; every other keyword goes into its option list.
        QStringList options;
        for (const auto &[key, value] : keywords) {
            bool isPort = false;
            const int port = value.toInt(&isPort);
            if (key == u"host")
                db.setHostName(value);
            else if (key == u"dbname")
                db.setDatabaseName(value);
            else if (key == u"user")
                db.setUserName(value);
            else if (key == u"password")
                db.setPassword(value);
            else if (key == u"port" && isPort)
                db.setPort(port);
            else if (value.contains(u';')) // the driver turns every ";" of its options into a blank
                return QStringLiteral("连接参数 %1 的值中不能有分号").arg(key);
            else
                options.append(key + u'=' + quoted(value));
        }
        db.setConnectOptions(options.join(u';'));
        return {};
    }

    QStringList beginGuarded() const override
    {
        return {QStringLiteral("BEGIN"),
                QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(AppendLockKey)};
    }

    QString beginChange() const override { return QStringLiteral("BEGIN"); }

    // lock_timeout covers every lock a statement waits for: rows, the table, the advisory lock.
    QStringList sessionSetup(int lockWaitMs) const override
    {
        return {QStringLiteral("SET lock_timeout = %1").arg(lockWaitMs)};
    }

    RegisterFailure classify(const QSqlError &error, const QSqlDatabase &db) const override
    {
        // The driver gives the SQLSTATE when the server sent one.
        const QString state = error.nativeErrorCode();
        if (state == u"55P03") // lock_not_available: lock_timeout ran out
            return RegisterFailure::LockTimeout;
        if (state == u"42P01" || state == u"42703") // undefined_table, undefined_column
            return RegisterFailure::TableMissing;
        // Class 08 is a connection exception; 57P01 to 57P03 are the server ending the session
        // (an administrator, a shutdown, a crash). Without a code the server said nothing: the
        // connection itself broke.
        if (state.startsWith(u"08") || state.startsWith(u"57P") || !db.isOpen()
            || !connectionUsable(db))
            return RegisterFailure::ConnectionLost;
        return RegisterFailure::Other;
    }

    bool connectionLost(const QSqlDatabase &db) const override
    {
        if (!connectionUsable(db))
            return true;
        // One that broke while idle shows only when used, so a trivial statement asks.
        QSqlQuery ping(db);
        return !ping.exec(QStringLiteral("SELECT 1"));
    }

    // An identity column draws from a sequence, which never hands a number out twice, not even
    // after the record that had it is deleted.
    QString createTable() const override
    {
        return QStringLiteral(
            "CREATE TABLE CustomerInfo ("
            "ID bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
            "Gfmc text NOT NULL, Gfsh text, Gfyhzh text, Gfdzdh text, Fhr text, Skr text)");
    }

private:
    // Whether libpq still holds the connection as good: it knows a connection is broken once it
    // has seen it fail. The driver names the handle after libpq's struct, "pg_conn*" ("PGconn*"
    // in some builds).
    static bool connectionUsable(const QSqlDatabase &db)
    {
        const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
        if (qstrcmp(handle.typeName(), "pg_conn*") != 0
            && qstrcmp(handle.typeName(), "PGconn*") != 0)
            return false;
        const auto *connection = *static_cast<PGconn *const *>(handle.constData());
        const LibpqFunctions *pq = libpq();
        return connection && pq && pq->status(connection) == CONNECTION_OK;
    }

    QString m_connection;
};

} // namespace

std::unique_ptr<RegisterBackEnd> makeServerBackEnd(const QString &connection)
{
    return std::make_unique<ServerBackEnd>(connection);
}

} // namespace kpxml
