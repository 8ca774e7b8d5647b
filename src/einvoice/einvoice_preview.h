// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "einvoice/einvoice_export.h"
#include "export/export_preview.h"

#include <QString>

namespace kpxml {
class SalesList;
struct InvoiceHeader;
} // namespace kpxml

namespace kpxml::einvoice {

struct Layout;

// What the window shows of the e-invoice export before it runs: the export's review at every
// line's own rate, and on every row that passes it the platform's own checks of the line (the
// ones the export makes before it writes, through lineRefusal), each with the export's message
// and cell. Rows without a mark then go to the invoices shown; any mark means no file at all.
// What the export refuses of the invoices as a whole (withInvoiceRefusal) makes the preview
// promise none and give the export's message instead.
// `layout` is the chosen template's (checkedLayout), or a Layout without a template before one
// is chosen; `templateRefusal` is the export's message about the chosen template when it cannot
// be used, empty when it can or when none is chosen (the export then asks for one).
ExportPreview previewEinvoiceExport(const SalesList &list, const InvoiceHeader &header,
                                    InvoiceKind kind, const Layout &layout,
                                    const QString &templateRefusal = QString());

// The part of that preview that reads every row: the marks and the invoices. It changes only
// with the list, the limit and the template; the header's other fields and the invoice kind do
// not enter it.
ExportPreview previewEinvoiceLines(const SalesList &list, const InvoiceHeader &header,
                                   const Layout &layout);

// `lines` (previewEinvoiceLines's for the same list, limit and layout) with the first refusal the
// export meets that no cell shows: no buyer name, 增值税专用发票 without the buyer's tax number,
// the template, then (when the rows pass) more invoices than the serials number, a header value
// the template does not take, an invoice of more lines than a file holds. The same checks the
// export makes, so that the two never differ; quick, for a preview that follows the clerk's
// typing.
ExportPreview withInvoiceRefusal(ExportPreview lines, const InvoiceHeader &header, InvoiceKind kind,
                                 const Layout &layout, const QString &templateRefusal);

} // namespace kpxml::einvoice
