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

// What the export changes in the window. The command calls these in the order the user must see
// them (for example the caption turns red only after the box about it is closed).
class ExportView
{
public:
    virtual ~ExportView() = default;
    virtual void setErrorLine(const QString &text) = 0; // errorLine
    virtual void setBuyerCaptionRed(
        bool red) = 0;                 // buyerNameCaption's font colour (false = normal)
    virtual void focusBuyerName() = 0; // buyerNameCombo gets the focus
    virtual void setCurrentCell(int col, int row) = 0; // the grid's current cell
    // The program-wide export mode, as soon as the user has chosen it: it holds for the window
    // even when a file then fails.
    virtual void setExportMode(ExportMode /*mode*/) { }
};

// A window-less caller's view: the command line and the benchmark.
class SilentExportView final : public ExportView
{
public:
    void setErrorLine(const QString &) override { }
    void setBuyerCaptionRed(bool) override { }
    void focusBuyerName() override { }
    void setCurrentCell(int, int) override { }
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
// error is thrown), then marks the window as the finding says.
void showExportFinding(const ExportFinding &finding, Messenger &messenger, ExportView &view);

// The work of the export button: confirmation, checks, split, mode question, folders, one file
// per invoice, summary. The checks and the split are reviewExport's; the command shows its first
// finding; the answer to the mode question goes to the view. A number that does not parse or a
// file that cannot be written ends the command by throwing kpxml::Error; files written before it
// stay.
// A caller without a user (the command line) answers the confirmation and the mode question
// through its Messenger.
ExportResult runExport(const SalesList &list, const InvoiceHeader &header,
                       const ExportSettings &settings, const Clock &clock, Messenger &messenger,
                       ExportView &view);

} // namespace kpxml
