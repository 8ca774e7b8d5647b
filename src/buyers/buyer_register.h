// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "buyers/register_location.h"
#include "model/buyer_details.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class QElapsedTimer;

namespace kpxml {

// One stored buyer. Every field is text; a field the store holds no value for reads as empty.
struct BuyerRecord
{
    QString id;   // the store's record key, as decimal text; never written by the program
    QString name; // the buyer name
    BuyerDetails details;

    friend bool operator==(const BuyerRecord &, const BuyerRecord &) = default;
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
// instance holds one connection of its own from open until it is destroyed. The
// operations pass every name and ID as a bound value, run as one statement or one transaction
// each (so nothing is left half-changed), and throw kpxml::Error when the store fails: a sentence
// that tells the clerk what happened and what to do, the store's own text on a second line, the
// full technical text as the error's details. A server connection that broke since the last
// operation is opened again. An operation waits for a lock held by another clerk or program at
// most the location's lockWait, then gives up having changed nothing.
class BuyerRegister final
{
public:
    BuyerRegister();
    ~BuyerRegister();
    BuyerRegister(const BuyerRegister &) = delete;
    BuyerRegister &operator=(const BuyerRegister &) = delete;

    // Opens an existing register read-write; never creates the file or the table. Does not open,
    // answering the store's text as the reason, when the file is missing or is not an SQLite
    // database, when the server cannot be reached or refuses the login, or when CustomerInfo or
    // one of its columns is missing. The old Jet register also took a database password; the file
    // has none, and a server's comes from libpq's password file, so nothing carries it here.
    OpenResult open(const RegisterLocation &location);
    OpenResult open(const QString &path) { return open(RegisterLocation::file(path)); }
    bool isOpen() const;
    // Called between the tries while an operation waits for another clerk's lock (every tenth of
    // a second or so): the window keeps answering there. Without one the operation just waits.
    void setWaitHook(std::function<void()> hook);

    // The name of every record, in the order of adding; a name stored twice appears twice.
    QStringList buyerNames();
    // The first record (in the order of adding) whose name equals `name` exactly; all fields
    // empty, id included, when there is none.
    BuyerRecord findByName(const QString &name);
    // Adds a record with the six text fields; the store assigns a new id (record.id is ignored).
    void append(const BuyerRecord &record);
    // The save command's duplicate test and append in one: adds the record unless a stored name
    // equals record.name exactly (same characters and letter case, the stored value as stored),
    // and answers whether it did. Both steps run in one transaction under a lock that keeps every
    // other connection from adding a record meanwhile.
    [[nodiscard]] bool appendIfNew(const BuyerRecord &record);
    // Every record in the order of adding.
    QList<BuyerRecord> records();
    // Adds the records in this order to a register that holds none, in one transaction under the
    // same lock. Answers false, changing nothing, when the register already holds a record.
    [[nodiscard]] bool appendAllIntoEmpty(const QList<BuyerRecord> &records);
    // Writes the six text fields into the record with that id. Answers false, changing nothing,
    // when the text is empty, not a whole number, or names no record.
    [[nodiscard]] bool updateById(const QString &id, const BuyerRecord &record);
    int countByName(const QString &name);
    void deleteByName(const QString &name);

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
    void insert(const QString &connection, const BuyerRecord &record);

    QString m_connectionName;
    std::unique_ptr<RegisterBackEnd> m_backEnd;
    bool m_opened = false; // the last open succeeded: a lost connection is opened again
    std::chrono::seconds m_lockWait{};
    std::function<void()> m_waitHook;
};

} // namespace kpxml
