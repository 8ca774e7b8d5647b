// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/error.h"

#include <QString>

namespace kpxml {

// What went wrong with the register, as far as the clerk must know to decide what to do next:
// retry, wait, or call the administrator. The store's own text says the rest.
enum class RegisterFailure {
    Unreachable,    // the server cannot be reached (a connection could not be opened again)
    ConnectionLost, // the connection broke during the command, before anything was committed
    OutcomeUnknown, // the connection broke while the commit was under way: stored or not, unknown
    LockTimeout,    // another clerk or program held the register longer than the wait allows
    TableMissing,   // the register holds no table CustomerInfo (or not all of its columns)
    Other,          // the store refused the statement for another reason
};

// The store's text as a clerk should see it: the server's own messages on one line, without the
// SQL it quotes ("LINE 1: PREPARE …" and the caret under it), the hint lines libpq indents with a
// tab, the empty "()" the driver adds for a missing error code, or the driver's "QPSQL: …" tail.
QString readableStoreText(const QString &databaseText, const QString &driverText);

// A register failure. Its message is one sentence that says what happened and what to do, then
// the store's readable text on a second line; its details are the full technical text.
class RegisterError : public Error
{
public:
    RegisterError(RegisterFailure failure, const QString &storeText, const QString &technical);
    RegisterFailure failure() const noexcept { return m_failure; }
    // The store's own words, readable (without the sentence).
    const QString &storeText() const noexcept { return m_storeText; }

private:
    RegisterFailure m_failure;
    QString m_storeText;
};

} // namespace kpxml
