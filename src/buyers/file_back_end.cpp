// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The register as an SQLite file beside the program: nothing to set up, one clerk.
#include "buyers/register_back_end.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>

namespace kpxml {

namespace {

class FileBackEnd final : public RegisterBackEnd
{
public:
    explicit FileBackEnd(const QString &path)
        : m_path(path)
    {
    }

    QString driver() const override { return QStringLiteral("QSQLITE"); }

    QString configure(QSqlDatabase &db) const override
    {
        // mode=rw makes a missing file an error instead of a new empty database. The URI comes
        // from QUrl so that "#", "?", "%", spaces and non-ASCII characters in the path are encoded.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?mode=rw"));
        return {};
    }

    // IMMEDIATE takes the file's write lock at once; a plain BEGIN would let two connections read
    // the names first and only then compete for the lock.
    QStringList beginGuarded() const override { return {QStringLiteral("BEGIN IMMEDIATE")}; }
    QString beginChange() const override { return QStringLiteral("BEGIN IMMEDIATE"); }

    // SQLite's busy handler retries the file's lock until the time is up, then answers BUSY.
    QStringList sessionSetup(int lockWaitMs) const override
    {
        return {QStringLiteral("PRAGMA busy_timeout = %1").arg(lockWaitMs)};
    }

    RegisterFailure classify(const QSqlError &error, const QSqlDatabase &) const override
    {
        bool isNumber = false;
        const int code = error.nativeErrorCode().toInt(&isNumber) & 0xFF; // the primary code
        constexpr int SqliteBusy = 5;
        constexpr int SqliteLocked = 6;
        if (isNumber && (code == SqliteBusy || code == SqliteLocked))
            return RegisterFailure::LockTimeout;
        const QString text = error.databaseText();
        if (text.startsWith(u"no such table") || text.startsWith(u"no such column"))
            return RegisterFailure::TableMissing;
        return RegisterFailure::Other;
    }

    // A file does not go away under an open connection the way a server does.
    bool connectionLost(const QSqlDatabase &) const override { return false; }

    // AUTOINCREMENT keeps the IDs of deleted records from being handed out again, so a remembered
    // ID can never come to name another buyer.
    QString createTable() const override
    {
        return QStringLiteral(
            "CREATE TABLE CustomerInfo ("
            "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
            "Gfmc TEXT NOT NULL, Gfsh TEXT, Gfyhzh TEXT, Gfdzdh TEXT, Fhr TEXT, Skr TEXT)");
    }

private:
    QString m_path;
};

} // namespace

std::unique_ptr<RegisterBackEnd> makeFileBackEnd(const QString &path)
{
    return std::make_unique<FileBackEnd>(path);
}

} // namespace kpxml
