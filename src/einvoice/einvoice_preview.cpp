// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/einvoice_preview.h"

#include "einvoice/einvoice_export.h"
#include "einvoice/einvoice_files.h"
#include "einvoice/einvoice_rows.h"
#include "model/error.h"
#include "model/invoice_header.h"
#include "model/sales_list.h"
#include "model/sales_row.h"

#include <limits>
#include <utility>

namespace kpxml::einvoice {

namespace {

using Kind = ExportFinding::Kind;

ExportFinding findingOf(const Refusal &refusal)
{
    ExportFinding f;
    f.kind = Kind::EinvoiceLine;
    f.shown = ExportFinding::Shown::MessageBox;
    f.text = refusal.message();
    f.title = einvoiceRefusalTitle();
    f.icon = MessageIcon::Warning;
    f.row = refusal.row();
    f.col = refusal.col();
    f.marksCell = true;
    return f;
}

// The export's message for the first refusal that no cell shows, in the order the export meets
// them; empty for none.
QString invoiceRefusal(const ExportPreview &lines, const InvoiceHeader &header, InvoiceKind kind,
                       const Layout &layout, const QString &templateRefusal)
{
    if (header.buyerName.isEmpty())
        return buyerNameMissingText();
    if (const std::optional<Refusal> refusal = invoiceKindRefusal(header, kind))
        return refusal->message();
    if (!templateRefusal.isEmpty())
        return templateRefusal;
    // The rest needs the invoices; with a marked row there are none, and the marks come first.
    const std::vector<ExportPreview::Invoice> &invoices = lines.invoices();
    if (invoices.empty())
        return QString();
    std::vector<int> linesPerInvoice;
    linesPerInvoice.reserve(invoices.size());
    for (const ExportPreview::Invoice &invoice : invoices)
        linesPerInvoice.push_back(invoice.rowCount);
    try {
        checkInvoices(header, static_cast<int>(invoices.size()), kind, layout);
        shareIntoFiles(linesPerInvoice);
    } catch (const Error &error) {
        return error.message();
    }
    return QString();
}

} // namespace

ExportPreview previewEinvoiceExport(const SalesList &list, const InvoiceHeader &header,
                                    InvoiceKind kind, const Layout &layout,
                                    const QString &templateRefusal)
{
    return withInvoiceRefusal(previewEinvoiceLines(list, header, layout), header, kind, layout,
                              templateRefusal);
}

ExportPreview withInvoiceRefusal(ExportPreview lines, const InvoiceHeader &header, InvoiceKind kind,
                                 const Layout &layout, const QString &templateRefusal)
{
    if (QString refusal = invoiceRefusal(lines, header, kind, layout, templateRefusal);
        !refusal.isEmpty())
        lines.refuse(std::move(refusal));
    return lines;
}

ExportPreview previewEinvoiceLines(const SalesList &list, const InvoiceHeader &header,
                                   const Layout &layout)
{
    ExportReview review;
    try {
        review = reviewExport(list, header, TaxMode::PerLineRates);
    } catch (const ConversionError &) {
        // Only a limit that is not a number gets here; the export tells the user.
        return ExportPreview();
    }
    // Every value is checked before the first file is written: a unit price that does not parse
    // stops the export before it writes anything, and the line checks below find it.
    review.failuresWhileWriting.clear();

    bool rowsChecked = list.isPresent();
    for (const ExportFinding &f : review.findings)
        if (f.kind == Kind::ListMissing || f.kind == Kind::CaptionsWrong)
            rowsChecked = false;
    if (!rowsChecked)
        return ExportPreview(list, std::move(review), TaxMode::PerLineRates);

    // The review's findings are in row order with at most one per row; a row it lets pass gets
    // the line's own checks.
    std::vector<ExportFinding> findings;
    findings.reserve(review.findings.size());
    std::size_t next = 0;
    const auto takeUpTo = [&](int row) {
        while (next < review.findings.size() && review.findings[next].row <= row)
            findings.push_back(std::move(review.findings[next++]));
    };
    bool lineRefused = false;
    for (const SalesRow &values : list.itemRows()) {
        const std::size_t before = findings.size();
        takeUpTo(values.row);
        if (findings.size() > before && findings.back().row == values.row)
            continue;
        if (std::optional<Refusal> refusal = lineRefusal(list, values, layout)) {
            findings.push_back(findingOf(*refusal));
            lineRefused = true;
        }
    }
    takeUpTo(std::numeric_limits<int>::max());
    review.findings = std::move(findings);
    if (lineRefused)
        review.split.reset();
    return ExportPreview(list, std::move(review), TaxMode::PerLineRates);
}

} // namespace kpxml::einvoice
