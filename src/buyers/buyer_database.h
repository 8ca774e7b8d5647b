// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "buyers/register_location.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class QElapsedTimer;

namespace kpxml {

// One stored buyer. Every field is text; a field the store holds no value for reads as empty.
struct TBuyerRecord
{
    QString ID;     // the store's record key, as decimal text; never written by the program
    QString Gfmc;   // buyer name
    QString Gfsh;   // tax number
    QString Gfyhzh; // bank and account number
    QString Gfdzdh; // address and telephone
    QString Fhr;    // reviewer
    QString Skr;    // payee

    friend bool operator==(const TBuyerRecord &, const TBuyerRecord &) = default;
};

class RegisterBackEnd;

// What opening a register answers. One that did not open carries the store's own reason, meant
// for the administrator; the caller decides what the user is told and whether the program goes on.
struct [[nodiscard]] OpenResult
{
    bool opened = false;
    QString reason; // empty when opened

    explicit operator bool() const { return opened; }
};

// The buyer register: the table CustomerInfo in the SQLite file beside the program or on a
// PostgreSQL server (RegisterLocation); the operations give the same results on both. One
// instance holds one connection of its own from OpenDatabase until it is destroyed. The
// operations pass every name and ID as a bound value, run as one statement or one transaction
// each (so nothing is left half-changed), and throw kpxml::Error when the store fails: a sentence
// that tells the clerk what happened and what to do, the store's own text on a second line, the
// full technical text as the error's details. A server connection that broke since the last
// operation is opened again. An operation waits for a lock held by another clerk or program at
// most the location's lockWait, then gives up having changed nothing.
class TBuyerDatabase final
{
public:
    TBuyerDatabase();
    ~TBuyerDatabase();
    TBuyerDatabase(const TBuyerDatabase &) = delete;
    TBuyerDatabase &operator=(const TBuyerDatabase &) = delete;

    // Opens an existing register read-write; never creates the file or the table. Does not open,
    // answering the store's text as the reason, when the file is missing or is not an SQLite
    // database, when the server cannot be reached or refuses the login, or when CustomerInfo or
    // one of its columns is missing. The old Jet register also took a database password; the file
    // has none, and a server's comes from libpq's password file, so nothing carries it here.
    OpenResult OpenDatabase(const RegisterLocation &location);
    OpenResult OpenDatabase(const QString &path)
    {
        return OpenDatabase(RegisterLocation::file(path));
    }
    bool isOpen() const;
    // Called between the tries while an operation waits for another clerk's lock (every tenth of
    // a second or so): the window keeps answering there. Without one the operation just waits.
    void setWaitHook(std::function<void()> hook);

    // Gfmc of every record, in the order of adding; a name stored twice appears twice.
    QStringList ListBuyerNames();
    // The first record (in the order of adding) whose Gfmc equals the name exactly; all fields
    // empty, ID included, when there is none.
    TBuyerRecord FindBuyerByName(const QString &name);
    // Adds a record with the six text fields; the store assigns a new ID (record.ID is ignored).
    void AppendBuyer(const TBuyerRecord &record);
    // The save command's duplicate test and append in one: adds the record unless a stored Gfmc
    // equals record.Gfmc exactly (same characters and letter case, the stored value as stored),
    // and answers whether it did. Both steps run in one transaction under a lock that keeps every
    // other connection from adding a record meanwhile.
    [[nodiscard]] bool AppendNewBuyer(const TBuyerRecord &record);
    // Every record in the order of adding.
    QList<TBuyerRecord> ListBuyers();
    // Adds the records in this order to a register that holds none, in one transaction under the
    // same lock. Answers false, changing nothing, when the register already holds a record.
    [[nodiscard]] bool AppendAllIntoEmpty(const QList<TBuyerRecord> &records);
    // Writes the six text fields into the record with that ID. Answers false, changing nothing,
    // when the text is empty, not a whole number, or names no record.
    [[nodiscard]] bool UpdateBuyerById(const QString &id, const TBuyerRecord &record);
    int CountBuyersByName(const QString &name);
    void DeleteBuyersByName(const QString &name);

private:
    class Transaction;
    void closeConnection();
    // How long one statement waits for a lock before the operation tries again.
    int lockSliceMs() const;
    // Runs operation(connection) until it is not held up by a lock any more or the wait is over.
    template<typename Operation>
    auto waitingForLocks(Operation operation);
    // After a try held up by a lock: false when the wait is over, else true once the window has
    // had its turn.
    bool waitAgain(const QElapsedTimer &waited);
    // The connection for the next operation, opened again if a server dropped it meanwhile.
    QString liveConnection();
    void insert(const QString &connection, const TBuyerRecord &record);

    QString m_connectionName;
    std::unique_ptr<RegisterBackEnd> m_backEnd;
    bool m_opened = false; // the last OpenDatabase succeeded: a lost connection is opened again
    std::chrono::seconds m_lockWait{};
    std::function<void()> m_waitHook;
};

} // namespace kpxml
