// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sales_list_model.h"

#include "model/sales_list.h"

#include <algorithm>

namespace kpxml {

SalesListModel::SalesListModel(const TSalesList &list, QObject *parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
}

int SalesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(0, m_list.RowCount() - 1);
}

int SalesListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_list.ColCount();
}

QVariant SalesListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return m_list.cellView(index.column(), index.row() + 1).toString();
}

QVariant SalesListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_list.cell(section, 0);
    return section + 1;
}

Qt::ItemFlags SalesListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void SalesListModel::listRowsChanged(int firstRow, int lastRow)
{
    if (firstRow == 0)
        emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
    const int first = std::max(0, toModelRow(firstRow));
    const int last = std::min(rowCount() - 1, toModelRow(lastRow));
    if (first <= last && columnCount() > 0)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::DisplayRole});
}

} // namespace kpxml
