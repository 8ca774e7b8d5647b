// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "einvoice/einvoice_export.h"
#include "model/invoice_header.h"
#include "model/tax_rate.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kpxml::cli {

enum class Command { Help, Read, Export, InitDb, CopyRegister };

// What export writes: the invoicing client's XML files, or the e-invoice platform's workbooks.
enum class ExportFormat { Xml, Einvoice };

struct Options
{
    Command command = Command::Help;
    QString workbook;
    bool summaryOnly = false;                // read --summary
    InvoiceHeader header;                    // export: the header fields
    bool automaticMode = false;              // export --mode auto
    ExportFormat format = ExportFormat::Xml; // export --format
    QString templatePath;                    // export --format einvoice --template
    einvoice::InvoiceKind invoiceKind = einvoice::InvoiceKind::Ordinary; // --invoice-type
    bool indented = false;
    bool fromRegister = false;
    QString root;   // export --root, empty: the program's folder
    QString dbPath; // init-db --db, empty: the register beside the program
    // --register CONNECTION (init-db, export --from-register, copy-register): a PostgreSQL
    // register, ahead of the settings file. Empty when not given.
    std::optional<QString> registerConnection;
    QString copyFrom; // copy-register --from: the file register to copy
    // read and export: --rates or --factor; empty: as kpxml.ini beside the program says
    std::optional<TaxMode> taxMode;
};

struct ParseResult
{
    std::optional<Options> options; // empty on a usage error
    QString error;                  // what was wrong, for the usage message
};

// Parses the arguments after the program name. Every command's options, the usage text and the
// checks come from one table per command.
ParseResult parseArguments(const QStringList &args);

// The whole usage, for --help and after a usage error.
QString usageText();
// One command's part of the usage: its synopses, what it does and the options it lists.
QString commandUsage(Command command);
// The options a command takes, as typed ("--buyer").
QStringList optionNames(Command command);

} // namespace kpxml::cli
