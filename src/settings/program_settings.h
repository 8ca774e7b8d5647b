// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/program_folder.h"

#include <QString>
#include <QStringView>

namespace kpxml {

// The settings file, beside the program (INI format). It never holds a secret: a database
// password comes from libpq's own password or service file.
inline constexpr QStringView kSettingsFileName = u"kpxml.ini";

QString settingsPath(const ProgramFolder &programDir);

// Everything kept across starts. A missing file, group or key reads as the default, which is the
// program's behaviour before the setting existed.
// [register]: where the buyer register lives. Absent, or driver=sqlite: the file DBInfo.db beside
// the program. driver=postgresql: a PostgreSQL server, reached with the keys host, port, database,
// user and the optional sslmode and service; the password comes from libpq's password file
// (~/.pgpass, PGPASSFILE) or its service file, never from kpxml.ini.
struct RegisterSettings
{
    bool onServer = false;
    QString connection; // onServer: a libpq connection string built from the keys, values quoted
    QString problem;    // not empty: the group cannot be used (an unknown driver, a password key)
};

struct ProgramSettings
{
    // [export] perLineRates: amounts at each row's own VAT rate instead of the fixed factor.
    bool perLineRates = false;
    RegisterSettings buyerRegister;
};

ProgramSettings readSettings(const ProgramFolder &programDir);

// Stores the rate mode, leaving every other key of the file as it was. Answers false when the file
// could not be written (a read-only program folder): the mode then holds until the program ends.
[[nodiscard]] bool writePerLineRates(const ProgramFolder &programDir, bool perLineRates);

} // namespace kpxml
