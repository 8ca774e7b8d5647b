// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/invoice_header.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kpxml::cli {

enum class Command { Help, Read, Export, InitDb };

struct Options
{
    Command command = Command::Help;
    QString workbook;
    bool summaryOnly = false;  // read --summary
    TInvoiceHeader header;     // export: the header fields
    bool automaticMode = false; // export --mode auto
    bool indented = false;
    bool fromRegister = false;
    QString root;              // export --root, empty: the program's folder
    QString dbPath;            // init-db --db, empty: the register beside the program
};

struct ParseResult
{
    std::optional<Options> options; // empty on a usage error
    QString error;                  // what was wrong, for the usage message
};

// Parses the arguments after the program name.
ParseResult parseArguments(const QStringList &args);

QString usageText();

} // namespace kpxml::cli
