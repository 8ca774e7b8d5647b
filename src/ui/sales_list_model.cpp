// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sales_list_model.h"

#include "export/export_preview.h"
#include "model/sales_list.h"
#include "ui/message_text.h"

#include <QColor>

#include <algorithm>
#include <utility>

namespace kpxml {

// The list is kept as a reference and read again at every call, so it must outlive the model.
SalesListModel::SalesListModel(const SalesList &list, QObject *parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
}

int SalesListModel::rowCount(const QModelIndex &parent) const
{
    // A list of 5 rows gives 4 model rows, as the captions are not counted. The max keeps an empty
    // list at 0 instead of -1, and a valid parent has no rows because a table's cells have no
    // children.
    return parent.isValid() ? 0 : std::max(0, m_list.rowCount() - 1);
}

int SalesListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_list.colCount();
}

namespace {

// Light enough that black text and the selection read as usual; two hues, so that neighbouring
// invoices differ and one invoice never looks like the absence of one.
const QColor OddInvoice(0xe6, 0xf0, 0xfb);
const QColor EvenInvoice(0xfd, 0xf2, 0xd9);
const QColor Fault(0xff, 0xdd, 0xdd);

} // namespace

QVariant SalesListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return m_list.cellView(index.column(), index.row() + 1).toString();
    return previewData(index.column(), index.row() + 1, role);
}

QVariant SalesListModel::previewData(int col, int listRow, int role) const
{
    // Views ask for many more roles (font, alignment, check state). Those end here with an invalid
    // value, which leaves the view its defaults.
    if (!m_preview || (role != Qt::BackgroundRole && role != Qt::ToolTipRole && role != FaultRole))
        return {};
    // A finding is looked up before the invoice, so a faulty cell shows the fault colour and
    // message even inside an invoice's coloured rows.
    if (const ExportFinding *finding = m_preview->findingAt(col, listRow)) {
        switch (role) {
        case Qt::BackgroundRole:
            return Fault;
        case Qt::ToolTipRole:
            return toolTipText(finding->text);
        // Only FaultRole can get here, since the test at the top lets just three roles through.
        default:
            return true;
        }
    }
    // Without a finding FaultRole gives an invalid value, not false; headerData relies on that
    // with isValid(). List row 0 holds the captions and gets no invoice colour.
    if (role == FaultRole || listRow == 0)
        return {};
    const int invoice = m_preview->invoiceOfRow(listRow);
    if (invoice < 0)
        return {};
    // Invoices are numbered from 0 here, so the first one (0) takes OddInvoice, the second (1)
    // EvenInvoice, the third OddInvoice again.
    if (role == Qt::BackgroundRole)
        return invoice % 2 == 0 ? OddInvoice : EvenInvoice;
    return toolTipText(m_preview->invoiceText(invoice));
}

QVariant SalesListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The number shown is the list row: model row 0 shows 1.
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (role == Qt::DisplayRole)
        return m_list.cell(section, 0);
    // previewData does not answer the foreground role, so the caption's colour is derived from
    // whether FaultRole gives a value.
    if (role == Qt::ForegroundRole)
        return previewData(section, 0, FaultRole).isValid() ? QVariant(QColor(Qt::red))
                                                            : QVariant();
    return previewData(section, 0, role);
}

Qt::ItemFlags SalesListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void SalesListModel::beginListReset()
{
    beginResetModel();
    // Dropped inside the reset: findings and invoices are looked up by list row and would land on
    // the wrong cells once the list differs.
    m_preview.reset();
}

void SalesListModel::setPreview(std::shared_ptr<const ExportPreview> preview)
{
    // Null on top of null changes nothing on screen, so no signal goes out. Going from a preview
    // to null does go on, to wipe the old colours.
    if (!m_preview && !preview)
        return;
    m_preview = std::move(preview);
    // Repaints what is visible; the view asks again only for the cells it shows.
    if (columnCount() > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                             {Qt::BackgroundRole, Qt::ToolTipRole, FaultRole});
    }
}

void SalesListModel::listRowsChanged(int firstRow, int lastRow)
{
    // Captions are list row 0, so they are affected only when the range starts there.
    if (firstRow == 0)
        emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
    // List rows 0..3 become model rows -1..2 and are clipped to 0..2. For 0..0 the result is first
    // 0 and last -1, so only the header signal is sent.
    const int first = std::max(0, toModelRow(firstRow));
    const int last = std::min(rowCount() - 1, toModelRow(lastRow));
    if (first <= last && columnCount() > 0)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::DisplayRole});
}

} // namespace kpxml
