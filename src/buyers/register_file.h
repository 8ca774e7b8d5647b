// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "buyers/register_location.h"
#include "model/program_folder.h"

#include <QString>

namespace kpxml {

class Messenger;
class BuyerRegister;
struct OpenResult;

// The register's file name; it lives in the program folder.
inline constexpr QStringView RegisterFileName = u"DBInfo.db";

QString registerPath(const ProgramFolder &programDir);

// Who may read a register made new: everyone (a portable folder, shared as its owner set it
// up), or its owner only (a user's own data on a machine with several accounts).
enum class RegisterAccess { Everyone, OwnerOnly };

// Creates an empty register (the CustomerInfo table, no records) at path for a fresh
// installation. Throws kpxml::Error, touching nothing, when anything already exists at path.
// The file appears whole or not at all: it is built under a temporary name beside it first.
void createEmptyRegister(const QString &path, RegisterAccess access = RegisterAccess::Everyone);

// The first start of an installed program: makes the register's folder and an empty register at
// path, both for the user only, when no file is there yet. Answers whether it made one; throws
// kpxml::Error when it could not (the folder cannot be made or written).
bool createRegisterIfMissing(const QString &path);

// Creates the table CustomerInfo, without records, in the database a server connection string
// names. Throws kpxml::Error when the server cannot be reached or the table is there already,
// which is then left exactly as it was (never dropped, emptied or altered).
void createServerRegister(const QString &connection);

// The start-up step: opens the register at the location. When that fails, shows the connection
// message and answers the store's reason for the administrator; the program must then end
// without showing its window.
OpenResult openRegisterAtStartup(BuyerRegister &buyers, const RegisterLocation &location,
                                 Messenger &messenger);

// The connection message, its three lines joined by CR LF (the one message that uses CR LF).
QString registerConnectionMessage();

} // namespace kpxml
