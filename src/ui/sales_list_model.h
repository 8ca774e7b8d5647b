// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>

#include <memory>

namespace kpxml {

class ExportPreview;
class SalesList;

// The grid's view of the sales list, read straight from it (no copy). Row 0 of the list, the
// sheet's captions, is the horizontal header, so it stays in place while the items scroll like a
// fixed row; model row r is list row r + 1. Read-only: only the import changes the list.
//
// It also shows the export's preview: each invoice's rows on a light background that alternates
// from one invoice to the next, with the invoice in the tooltip, and the cells and captions that
// would stop the export, with the export's message in the tooltip.
class SalesListModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesListModel)

public:
    explicit SalesListModel(const SalesList &list, QObject *parent = nullptr);

    static int toModelRow(int listRow) { return listRow - 1; }

    // True for a cell (and a header caption) the export would stop on.
    static constexpr int FaultRole = Qt::UserRole + 1;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Around any change of the list's size or content. The preview, made for the list before,
    // is dropped.
    void beginListReset();
    void endListReset() { endResetModel(); }
    // Cells of list rows first..last changed in place.
    void listRowsChanged(int firstRow, int lastRow);

    // What to show of the export; null shows nothing.
    void setPreview(std::shared_ptr<const ExportPreview> preview);
    const ExportPreview *preview() const { return m_preview.get(); }

private:
    QVariant previewData(int col, int listRow, int role) const;

    const SalesList &m_list;
    std::shared_ptr<const ExportPreview> m_preview;
};

} // namespace kpxml
