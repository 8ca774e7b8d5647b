// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The statements of the buyer register, the same for every store. Values are always bound ("?"),
// never pasted in. Unquoted names: PostgreSQL folds them to lower case, SQLite ignores case.
namespace kpxml::sql {

// Names the columns the program reads, so a table without one of them fails here.
inline QString probe()
{
    return QStringLiteral(
        "SELECT ID, Gfmc, Gfsh, Gfyhzh, Gfdzdh, Fhr, Skr FROM CustomerInfo LIMIT 0");
}

// ID grows with every record added, so ordering by it gives the order of adding; without
// ORDER BY the order would depend on the store's query plan.
inline QString listNames()
{
    return QStringLiteral("SELECT Gfmc FROM CustomerInfo ORDER BY ID");
}

inline QString listRecords()
{
    return QStringLiteral(
        "SELECT ID, Gfmc, Gfsh, Gfyhzh, Gfdzdh, Fhr, Skr FROM CustomerInfo ORDER BY ID");
}

inline QString countAll()
{
    return QStringLiteral("SELECT COUNT(*) FROM CustomerInfo");
}

inline QString findByName()
{
    return QStringLiteral("SELECT ID, Gfmc, Gfsh, Gfyhzh, Gfdzdh, Fhr, Skr FROM CustomerInfo "
                          "WHERE Gfmc = ? ORDER BY ID LIMIT 1");
}

inline QString append()
{
    return QStringLiteral("INSERT INTO CustomerInfo (Gfmc, Gfsh, Gfyhzh, Gfdzdh, Fhr, Skr) "
                          "VALUES (?, ?, ?, ?, ?, ?)");
}

inline QString updateById()
{
    return QStringLiteral("UPDATE CustomerInfo SET Gfmc = ?, Gfsh = ?, Gfyhzh = ?, Gfdzdh = ?, "
                          "Fhr = ?, Skr = ? WHERE ID = ?");
}

inline QString countByName()
{
    return QStringLiteral("SELECT COUNT(*) FROM CustomerInfo WHERE Gfmc = ?");
}

inline QString deleteByName()
{
    return QStringLiteral("DELETE FROM CustomerInfo WHERE Gfmc = ?");
}

} // namespace kpxml::sql
