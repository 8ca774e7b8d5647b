// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "buyers/register_failure.h"
#include "buyers/register_location.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSqlDatabase;
class QSqlError;

namespace kpxml {

// What differs between the stores behind the buyer register. Everything else (the statements
// of the operations, reading and writing the fields) is shared and lives in BuyerRegister.
class RegisterBackEnd
{
public:
    virtual ~RegisterBackEnd() = default;

    // The Qt SQL driver.
    virtual QString driver() const = 0;
    // Points a fresh connection of that driver at the register. Answers why it cannot, or empty.
    virtual QString configure(QSqlDatabase &db) const = 0;
    // The statements that open a transaction in which no other connection can add a record before
    // it ends: the duplicate test and the insert of a save run under it, so two clerks saving one
    // new name at once cannot both pass the test.
    virtual QStringList beginGuarded() const = 0;
    // The statement that opens a transaction for a change (modify, delete): the register commits
    // it as one step, so that only a break during that step leaves the outcome unknown.
    virtual QString beginChange() const = 0;
    // The statements run on every connection as soon as it is open: one statement waits at most
    // lockWaitMs for a lock held elsewhere, then fails as a LockTimeout. The register tries again
    // in such slices until its own wait is over, keeping the window responsive between them.
    virtual QStringList sessionSetup(int lockWaitMs) const = 0;
    // What a failed statement on this connection means for the clerk. Sends nothing.
    virtual RegisterFailure classify(const QSqlError &error, const QSqlDatabase &db) const = 0;
    // Whether the open connection no longer reaches the store (a server restarted, a network
    // gone, a session ended by the administrator); the register then opens it again before the
    // next operation. Sends nothing that could change the register.
    virtual bool connectionLost(const QSqlDatabase &db) const = 0;
    // CREATE TABLE CustomerInfo with an ID the store numbers itself and never hands out twice.
    virtual QString createTable() const = 0;
};

std::unique_ptr<RegisterBackEnd> makeFileBackEnd(const QString &path);         // SQLite
std::unique_ptr<RegisterBackEnd> makeServerBackEnd(const QString &connection); // PostgreSQL

inline std::unique_ptr<RegisterBackEnd> makeBackEnd(const RegisterLocation &location)
{
    return location.kind == RegisterLocation::Kind::Server ? makeServerBackEnd(location.target)
                                                           : makeFileBackEnd(location.target);
}

} // namespace kpxml
