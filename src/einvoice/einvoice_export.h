// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The export to the e-invoice platform's batch-issue workbook: the same review and split as the
// invoice files (every row at its own VAT rate), then one or more filled copies of the clerk's
// template under "<root>/数电批量开票文件/".

#include "export/export_command.h"
#include "model/program_folder.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace kpxml {
class Clock;
class Messenger;
class SalesList;
struct InvoiceHeader;
} // namespace kpxml

namespace kpxml::einvoice {

// The platform's 发票类型.
enum class InvoiceKind {
    Ordinary, // "普通发票", the default
    Special   // "增值税专用发票"
};

// "普通发票" or "增值税专用发票", as the template's drop-down and kpxml.ini spell it.
QString invoiceKindText(InvoiceKind kind);
// The kind a text names (trimmed), or nullopt for any other text.
std::optional<InvoiceKind> parseInvoiceKind(QStringView text);
// Both texts, the default first, for the window's drop-down and the command line's help.
QStringList invoiceKindTexts();

struct EinvoiceSettings
{
    ProgramFolder outputRoot{QString()}; // the files go to "数电批量开票文件" in it
    QString templatePath;                // the clerk's template, as kept in kpxml.ini
    InvoiceKind kind = InvoiceKind::Ordinary;
};

// The title of the box in which the e-invoice export refuses: "数电发票导出失败".
const QString &einvoiceRefusalTitle();

// The export when the output is the e-invoice workbook: confirmation, the
// review (rates of every line), the checks of the template's limits and drop-downs, then the
// files, each written to a temporary name and renamed when complete, and the summary (invoices,
// their totals with and without tax, every file written). A refusal is shown through the
// messenger (and the view for a cell) before anything is written; a file that cannot be written
// ends the command by throwing kpxml::Error.
ExportResult runEinvoiceExport(const SalesList &list, const InvoiceHeader &header,
                               const EinvoiceSettings &settings, const Clock &clock,
                               Messenger &messenger, ExportView &view);

} // namespace kpxml::einvoice
