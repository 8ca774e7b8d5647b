// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/program_folder.h"

#include <QString>

#include <chrono>

namespace kpxml {

// Where the buyer register lives: the SQLite file beside the program (one clerk, the default) or a
// PostgreSQL server that the clerks of an office share.
struct RegisterLocation
{
    enum class Kind { File, Server };

    Kind kind = Kind::File;
    // File: the register's path. Server: a libpq connection string ("host=... dbname=... user=...")
    // or a postgresql:// URI. A password in it is passed on to libpq and never shown.
    QString target;
    // Not empty: the settings that chose this register cannot be used; opening fails with this text.
    QString refusal;
    // How long one operation waits for a lock that another clerk or program holds on the register
    // before it gives up, having changed nothing. A few seconds: a colleague's save takes
    // milliseconds, so a longer hold is a hung client or a long manual session.
    std::chrono::seconds lockWait{5};

    static RegisterLocation file(const QString &path) { return {Kind::File, path, {}}; }
    static RegisterLocation server(const QString &connection)
    {
        return {Kind::Server, connection, {}};
    }
};

} // namespace kpxml
