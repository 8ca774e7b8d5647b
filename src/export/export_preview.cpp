// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/export_preview.h"

#include "model/error.h"
#include "model/invoice_header.h"
#include "model/sales_list.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kpxml {

namespace {

using Kind = ExportFinding::Kind;

// Row first, then column. findingAt searches the marks by the same order, so the two must change
// together.
bool placeLess(const ExportFinding &a, const ExportFinding &b)
{
    return a.row != b.row ? a.row < b.row : a.col < b.col;
}

} // namespace

// Builds the marks sorted by row and column, counts the rows they touch, then lays out the
// invoices if the review has a split. The review is taken by value because its findings are moved
// out.
ExportPreview::ExportPreview(const SalesList &list, ExportReview review, TaxMode mode)
    : m_listPresent(list.isPresent())
{
    // The row findings: every failing row's first failure, in row order. The buyer name is not
    // in the list, and a missing list has nothing to mark.
    std::vector<ExportFinding> rows;
    rows.reserve(review.findings.size());
    for (ExportFinding &f : review.findings) {
        if (f.kind == Kind::CaptionsWrong) {
            // The export names the captions as a whole; every one that differs is marked.
            for (const int col : wrongCaptionColumns(list)) {
                // Copied, not moved: the same finding serves each differing column. Its row
                // changes from -1 to 0, the caption row, which sorts before the item rows.
                ExportFinding caption = f;
                caption.row = 0;
                caption.col = col;
                m_marks.push_back(std::move(caption));
            }
        } else if (f.row >= 1) {
            rows.push_back(std::move(f));
        }
    }
    // Both lists are in row order, with at most one entry per row each.
    const std::size_t captions = m_marks.size();
    m_marks.reserve(captions + rows.size() + review.failuresWhileWriting.size());
    // A row can fail a check and also have a bad unit price. It then keeps both marks, ordered by
    // column.
    std::merge(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()),
               std::make_move_iterator(review.failuresWhileWriting.begin()),
               std::make_move_iterator(review.failuresWhileWriting.end()),
               std::back_inserter(m_marks), placeLess);
    // Marks of one row are adjacent, so counting the changes of row counts distinct rows: marks in
    // rows 3, 3 and 5 give 2.
    int lastRow = -1;
    for (const ExportFinding &mark : m_marks) {
        if (mark.row != lastRow)
            ++m_faultyRows;
        lastRow = mark.row;
    }

    // A bad unit price alone does not prevent the split, so marks and invoices can exist together.
    if (!review.split)
        return;
    const InvoiceSplit &split = *review.split;
    m_invoices.reserve(static_cast<std::size_t>(split.invoiceCount));
    m_firstRows.reserve(static_cast<std::size_t>(split.invoiceCount));
    // Item rows start at 1 and invoices follow each other without gaps: row counts 3 and 2 give
    // first rows 1 and 4.
    int first = 1;
    for (int i = 0; i < split.invoiceCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        m_invoices.push_back(
            {first, split.rowsPerInvoice[k], invoiceTotalWithoutTax(split.totals[k], mode)});
        m_firstRows.push_back(first);
        first += split.rowsPerInvoice[k];
    }
}

int ExportPreview::invoiceOfRow(int row) const
{
    // The invoice before the first one that starts after `row` is the only candidate. With first
    // rows 1 and 4, row 3 finds index 0; row 0 has no candidate.
    const auto after = std::upper_bound(m_firstRows.begin(), m_firstRows.end(), row);
    if (after == m_firstRows.begin())
        return -1;
    const auto index = static_cast<std::size_t>(std::distance(m_firstRows.begin(), after) - 1);
    const Invoice &invoice = m_invoices[index];
    // The last invoice has no successor to bound it: starting at row 4 with 2 rows, it does not
    // contain row 6.
    return row < invoice.firstRow + invoice.rowCount ? static_cast<int>(index) : -1;
}

QString ExportPreview::invoiceText(int index) const
{
    // Also accepts the -1 that invoiceOfRow gives for a row in no invoice.
    if (index < 0 || static_cast<std::size_t>(index) >= m_invoices.size())
        return QString();
    const Invoice &invoice = m_invoices[static_cast<std::size_t>(index)];
    return u'第' + QString::number(index + 1) + QStringLiteral("张发票（第")
        + QString::number(invoice.firstRow) + QStringLiteral("行至第")
        + QString::number(invoice.firstRow + invoice.rowCount - 1)
        + QStringLiteral("行，不含税合计 ") + format5(invoice.totalWithoutTax)
        + QStringLiteral("元）");
}

const ExportFinding *ExportPreview::findingAt(int col, int row) const
{
    // Finds the first mark not before the place, which may belong to a later cell; hence the
    // comparison below.
    const auto it =
        std::lower_bound(m_marks.begin(), m_marks.end(), std::pair(row, col),
                         [](const ExportFinding &mark, const std::pair<int, int> &place) {
                             return std::pair(mark.row, mark.col) < place;
                         });
    if (it == m_marks.end() || it->row != row || it->col != col)
        return nullptr;
    // Points into m_marks, so it is valid only while this preview lives and its marks are
    // unchanged.
    return &*it;
}

void ExportPreview::refuse(QString message)
{
    if (!m_listPresent)
        return;
    // The marks stay. Both invoice lists are cleared together because invoiceOfRow uses an index
    // from one in the other.
    m_refusal = std::move(message);
    m_invoices.clear();
    m_firstRows.clear();
}

QString ExportPreview::summaryLine() const
{
    if (!m_listPresent)
        return QString();
    // Marked cells take precedence: a refusal is shown only when there are none.
    if (m_marks.empty() && !m_refusal.isEmpty())
        return m_refusal;
    if (m_marks.empty())
        return QStringLiteral("预计生成") + QString::number(m_invoices.size())
            + QStringLiteral("张发票");
    const int first = firstFaultRow();
    return QStringLiteral("有") + QString::number(m_faultyRows)
        + QStringLiteral("行需要修改，第一处：")
        + (first == 0 ? QStringLiteral("表头") : u'第' + QString::number(first) + u'行');
}

ExportPreview previewExport(const SalesList &list, const InvoiceHeader &header, TaxMode mode)
{
    try {
        return ExportPreview(list, reviewExport(list, header, mode), mode);
    } catch (const ConversionError &) {
        // Only a limit that is not a number gets here; the export tells the user.
        return ExportPreview();
    }
}

} // namespace kpxml
