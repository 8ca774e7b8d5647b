// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sales_grid.h"

#include "ui/fault_mark_delegate.h"
#include "ui/sales_list_model.h"

#include <QHeaderView>

#include <utility>

namespace kpxml {

// Presents the sales list through a model of its own and translates between the list's cell
// addresses, where row 0 is the header, and the model's rows, which hold only the items. A change
// of the list goes between beginListReset and endListReset, which carry the column widths across
// the model's reset. Row changes and previews pass straight on to the model.
SalesGrid::SalesGrid(const SalesList &list, QWidget *parent)
    : QTableView(parent)
    , m_model(new SalesListModel(list, this))
{
    setModel(m_model);
    // The view takes no ownership of a delegate, so the parent is what deletes it.
    setItemDelegate(new FaultMarkDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    // Fixed row heights let the view lay out 100,000 rows without measuring any of them.
    QHeaderView *rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(DefaultRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView *cols = horizontalHeader();
    cols->setMinimumSectionSize(1);
    cols->setDefaultSectionSize(DefaultColWidth);
    cols->setSectionResizeMode(QHeaderView::Interactive);
    cols->setStretchLastSection(false);
    // A click on a header cell therefore does not select its whole column.
    cols->setSectionsClickable(false);
    cols->setHighlightSections(false);
    cols->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cols->setFixedHeight(DefaultRowHeight);
}

void SalesGrid::beginListReset()
{
    QHeaderView *cols = horizontalHeader();
    m_savedWidths.clear();
    for (int c = 0; c < cols->count(); ++c)
        m_savedWidths.append(cols->sectionSize(c));
    // The widths are read before this call, while the old columns still exist.
    m_model->beginListReset();
}

void SalesGrid::endListReset()
{
    m_model->endListReset();
    // A model reset gives every section the default size; columns that existed keep theirs.
    setColumnWidths(m_savedWidths);
    m_savedWidths.clear();
}

void SalesGrid::listRowsChanged(int firstRow, int lastRow)
{
    m_model->listRowsChanged(firstRow, lastRow);
}

void SalesGrid::setPreview(std::shared_ptr<const ExportPreview> preview)
{
    m_model->setPreview(std::move(preview));
}

void SalesGrid::setReadColumnWidths()
{
    setColumnWidths({113, 118, 40, 40, 75, 72, 37, 60, 80, 107, 72, 80, 46});
}

void SalesGrid::setColumnWidths(const QList<int> &widths)
{
    // Surplus widths are ignored and columns beyond the list keep theirs: 13 widths on 10 columns
    // set the first 10.
    const int count = std::min(static_cast<int>(widths.size()), m_model->columnCount());
    for (int c = 0; c < count; ++c)
        setColumnWidth(c, widths[c]);
}

void SalesGrid::setCurrentCell(int col, int row)
{
    // The header has no model row, so row 0, like a cell outside the list, gives an invalid index
    // and leaves the current cell alone.
    const QModelIndex index = m_model->index(SalesListModel::toModelRow(row), col);
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    scrollTo(index);
}

void SalesGrid::showCell(int col, int row)
{
    if (row >= 1) {
        setCurrentCell(col, row);
        setFocus(Qt::OtherFocusReason);
        return;
    }
    scrollToTop();
    // The first item row stands in for the header to bring the column into sight sideways; an
    // empty list has no index to scroll to.
    if (m_model->rowCount() > 0)
        scrollTo(m_model->index(0, col));
}

QPoint SalesGrid::currentCell() const
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return {-1, -1};
    // Model row 0 is list row 1.
    return {index.column(), index.row() + 1};
}

} // namespace kpxml
