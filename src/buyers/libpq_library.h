// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// libpq, loaded the first time a register on a server needs it. Linking it would make every
// start of kpxml and kpxml-cli load it with its TLS, Kerberos and LDAP libraries, a cost most
// users, whose register is a file, would pay on every command for nothing. Qt's PostgreSQL
// driver loads the same library when it connects, so the process holds one copy either way.
#pragma once

#include <QString>

#include <libpq-fe.h>

namespace kpxml {

struct LibpqFunctions
{
    decltype(&PQconninfoParse) conninfoParse = nullptr;
    decltype(&PQconninfoFree) conninfoFree = nullptr;
    decltype(&PQfreemem) freemem = nullptr;
    decltype(&PQstatus) status = nullptr;
};

// The functions, loaded once and kept for the life of the process; nullptr when libpq cannot
// be loaded, with the loader's reason in failure.
const LibpqFunctions *libpq(QString *failure = nullptr);

} // namespace kpxml
