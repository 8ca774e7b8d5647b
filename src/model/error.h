// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace kpxml {

// An error that ends the running command. The window catches it at the handler and shows its
// text in the standard error box; the command line prints it. The text is meant for the user.
// The details, when there are any, are the full technical text behind it (a server's message with
// the statement it quotes): both programs write them to standard error for the administrator.
class Error : public std::exception
{
public:
    explicit Error(QString message, QString details = {});
    const QString &message() const noexcept { return m_message; }
    const QString &details() const noexcept { return m_details; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_details;
    QByteArray m_utf8;
};

// A text that does not parse as the number a command needs.
class ConversionError : public Error
{
public:
    using Error::Error;
};

} // namespace kpxml
