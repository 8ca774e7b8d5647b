// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/export_checks.h"
#include "model/number.h"
#include "model/tax_rate.h"

#include <QString>

#include <vector>

namespace kpxml {

class SalesList;
struct InvoiceHeader;

// What the window shows of an export before it runs: the invoice each item row goes to and every
// cell that would stop the export, with the export's own message for it. Made from the export's
// own review, so it shows what the export then does; it reads only.
//
// When any row would stop the export, the export writes no file at all, so no row is given an
// invoice: only the faults are shown, each row with the first check it fails (the one the export
// would show for it). A unit price that does not parse is marked too, with the invoices: the
// export writes the invoices before that row's and then stops on it.
class ExportPreview
{
public:
    struct Invoice
    {
        int firstRow = 0;
        int rowCount = 0;
        Extended totalWithoutTax = 0; // as the export's summary gives it
    };

    ExportPreview() = default; // nothing to show: no list imported
    // From the review of this list under this mode.
    ExportPreview(const SalesList &list, ExportReview review, TaxMode mode);

    // In list order; empty when a row would stop the export or there is no item row.
    const std::vector<Invoice> &invoices() const { return m_invoices; }
    // The index in invoices() of the invoice that holds item row `row`; -1 for none.
    int invoiceOfRow(int row) const;
    // "第2张发票（第35行至第61行，不含税合计 8547.00855元）" for index 1.
    QString invoiceText(int index) const;

    // The finding that marks cell (col, row) with its message; row 0 is the header, where every
    // caption the export tests and finds different is marked. nullptr for a cell without one.
    const ExportFinding *findingAt(int col, int row) const;
    bool hasFaults() const { return !m_marks.empty(); }
    // The first marked cell in list order, (-1, -1) when none.
    int firstFaultRow() const { return m_marks.empty() ? -1 : m_marks.front().row; }
    int firstFaultColumn() const { return m_marks.empty() ? -1 : m_marks.front().col; }
    // Rows with a mark; the header counts as one row.
    int faultyRowCount() const { return m_faultyRows; }

    // Says that the export refuses these invoices for a reason no cell shows (the buyer, the
    // invoice kind, the template, the number or size of the invoices), with the export's own
    // message: no row is given an invoice, and the summary gives the message where it would
    // promise invoices. Nothing happens when there is no list.
    void refuse(QString message);
    // That message; empty when the export refuses nothing but marked cells.
    const QString &refusal() const { return m_refusal; }
    // Whether the export would stop: a marked cell or a refusal.
    bool blocksExport() const { return hasFaults() || !m_refusal.isEmpty(); }

    // The summary of the preview: "预计生成N张发票", or "有M行需要修改，第一处：第r行" ("…：表头" when
    // the header is the first), or else the refusal; empty when there is no list.
    QString summaryLine() const;

private:
    std::vector<Invoice> m_invoices;
    std::vector<int> m_firstRows;       // of m_invoices, for finding a row's invoice
    std::vector<ExportFinding> m_marks; // ordered by row, then column
    int m_faultyRows = 0;
    bool m_listPresent = false;
    QString m_refusal;
};

// The review of the export on this list and limit, turned into what the window shows. Shows
// nothing and writes nothing; a limit that is not a number gives an empty preview (the export
// then reports it).
ExportPreview previewExport(const SalesList &list, const InvoiceHeader &header, TaxMode mode);

} // namespace kpxml
