// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kpxml {

class Messenger;
class TBuyerDatabase;

// The register's file name; it lives in the program folder.
inline constexpr QStringView kRegisterFileName = u"DBInfo.db";

// appPath is the program folder with its trailing separator.
QString registerPath(const QString &appPath);

// Creates an empty register (the CustomerInfo table, no records) at path for a fresh
// installation. Throws kpxml::Error, touching nothing, when anything already exists at path.
// The file appears whole or not at all: it is built under a temporary name beside it first.
void createEmptyRegister(const QString &path);

// The start-up step: opens the register at registerPath(appPath). When that fails, shows the
// connection message and answers false; the program must then end without showing its window.
bool openRegisterAtStartup(TBuyerDatabase &database, const QString &appPath, Messenger &messenger);

// The connection message, its three lines joined by CR LF (the one message that uses CR LF).
QString registerConnectionMessage();

} // namespace kpxml
