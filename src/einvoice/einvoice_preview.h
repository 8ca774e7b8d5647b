// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/export_preview.h"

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
// `layout` is the chosen template's (checkedLayout), or a Layout without a template before one
// is chosen.
ExportPreview previewEinvoiceExport(const SalesList &list, const InvoiceHeader &header,
                                    const Layout &layout);

} // namespace kpxml::einvoice
