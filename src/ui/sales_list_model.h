// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>

namespace kpxml {

class TSalesList;

// The grid's view of the sales list, read straight from it (no copy). Row 0 of the list, the
// sheet's captions, is the horizontal header, so it stays in place while the items scroll like a
// fixed row; model row r is list row r + 1. Read-only: only the import changes the list.
class SalesListModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesListModel)

public:
    explicit SalesListModel(const TSalesList &list, QObject *parent = nullptr);

    static int toModelRow(int listRow) { return listRow - 1; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Around any change of the list's size or content.
    void beginListReset() { beginResetModel(); }
    void endListReset() { endResetModel(); }
    // Cells of list rows first..last changed in place.
    void listRowsChanged(int firstRow, int lastRow);

private:
    const TSalesList &m_list;
};

} // namespace kpxml
