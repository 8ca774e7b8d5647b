// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/data_places.h"

#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

namespace kpxml {

// The settings file (INI format), beside the program or in the user's configuration folder (see
// data_places.h). It never holds a secret: a database password comes from libpq's own password
// or service file.
inline constexpr QStringView SettingsFileName = u"kpxml.ini";

// Everything kept across starts. A missing file, group or key reads as the default, which is the
// program's behaviour before the setting existed.
// [register]: where the buyer register lives. Absent, or driver=sqlite: the file DBInfo.db beside
// the program. driver=postgresql: a PostgreSQL server, reached with the keys host, port, database,
// user and the optional sslmode and service; the password comes from libpq's password file
// (~/.pgpass, PGPASSFILE) or its service file, never from kpxml.ini. lockTimeout (either driver):
// the seconds a save, modification or deletion waits for another clerk's lock, 1 to 600.
struct RegisterSettings
{
    bool onServer = false;
    QString connection; // onServer: a libpq connection string built from the keys, values quoted
    std::optional<std::chrono::seconds> lockWait; // absent: the register's own default
    QString problem; // not empty: the group cannot be used (an unknown driver, a password key)
};

// What the export button writes: the invoicing client's XML files, or the e-invoice platform's
// batch-issue workbook.
enum class OutputFormat {
    InvoiceXml,      // [export] format=xml, and any other text
    EinvoiceWorkbook // [export] format=einvoice
};

// [einvoice]: the choices of the e-invoice workbook, kept as the clerk made them. The window
// checks them when it uses them: a kind it does not know reads as the default, a template that
// has gone is asked for again.
struct EinvoiceChoices
{
    QString invoiceKind; // invoiceType: "普通发票" or "增值税专用发票"; empty when never chosen
    QString templatePath; // template: the platform's template the clerk picked; empty until then
};

struct ProgramSettings
{
    // [export] perLineRates: amounts at each row's own VAT rate instead of the fixed factor.
    bool perLineRates = false;
    RegisterSettings buyerRegister;
    // [output] root: the folder the clerk chose for the output folders; empty: the default place.
    QString outputRoot;
    OutputFormat outputFormat = OutputFormat::InvoiceXml;
    EinvoiceChoices einvoice;
};

ProgramSettings readSettings(const SettingsFile &file);

// Each write changes one key and leaves every other key of the file as it was; the user's file
// is made (with its folder) on the first write, as a copy of the office's file when there is one.
// False when the file could not be written: the value then holds until the program ends.
[[nodiscard]] bool writePerLineRates(const SettingsFile &file, bool perLineRates);
[[nodiscard]] bool writeOutputRoot(const SettingsFile &file, const QString &root);
[[nodiscard]] bool writeOutputFormat(const SettingsFile &file, OutputFormat format);
[[nodiscard]] bool writeEinvoiceChoices(const SettingsFile &file, const EinvoiceChoices &choices);

} // namespace kpxml
