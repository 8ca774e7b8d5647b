// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/export_mode.h"
#include "model/program_folder.h"
#include "model/tax_rate.h"

#include <QString>
#include <QStringList>

namespace kpxml {

class Clock;
class Messenger;
struct ExportFinding;
class SalesList;
struct InvoiceHeader;

// What an export tells its caller beside its messages: the problem that stopped it, to stay in
// sight after its message is closed; that the buyer name is missing; the cell of the list a
// refusal is about. The command calls these in the order the user must see them (for example
// the buyer name is marked only after the message about it is closed).
class ExportView
{
public:
    virtual ~ExportView() = default;
    // The problem that stopped the last export; empty when there is none (any more).
    virtual void showProblem(const QString &text) = 0;
    // The buyer name must be given before an export: marked, and ready to be typed (false: no
    // longer marked).
    virtual void markBuyerNameMissing(bool missing) = 0;
    // The cell of the list (column, row) the problem is about.
    virtual void pointAtCell(int col, int row) = 0;
};

// A window-less caller's view: the command line and the benchmark.
class SilentExportView final : public ExportView
{
public:
    void showProblem(const QString &) override { }
    void markBuyerNameMissing(bool) override { }
    void pointAtCell(int, int) override { }
};

struct ExportSettings
{
    ProgramFolder outputRoot{QString()}; // where the export folders are made
    bool indented = false;               // the hidden switch for indented invoice files
    TaxMode taxMode = TaxMode::Factor;   // how amounts without tax are made
};

// What an export left on disk, for callers that report it (the command line).
struct ExportResult
{
    bool completed = false; // false when the user said No or a check stopped the command
    QString folder;         // the base folder shown in the summary
    QStringList files;      // every invoice file written, in invoice order
};

// What every export does first: the last export's marks go, and the user confirms the header and
// the list. False when the user declines.
bool confirmExport(Messenger &messenger, ExportView &view);

// Shows a finding of the review as the export always has (its box or plain message; a conversion
// error is thrown), then tells the view what the finding marks.
void showExportFinding(const ExportFinding &finding, Messenger &messenger, ExportView &view);

// The export of the invoice files: confirmation, checks, split, mode question, folders, one file
// per invoice, summary. The checks and the split are reviewExport's; the command shows its first
// finding. A number that does not parse or a
// file that cannot be written ends the command by throwing kpxml::Error; files written before it
// stay.
// A caller without a user (the command line) answers the confirmation and the mode question
// through its Messenger.
ExportResult runExport(const SalesList &list, const InvoiceHeader &header,
                       const ExportSettings &settings, const Clock &clock, Messenger &messenger,
                       ExportView &view);

} // namespace kpxml
