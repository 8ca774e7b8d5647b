// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QTableView>

#include <memory>

namespace kpxml {

class ExportPreview;
class SalesListModel;
class SalesList;

// The sales list grid: one fixed header row (the list's row 0), no fixed column, columns 68 px
// and rows 20 px by default, one rectangular range selection, columns resizable by dragging, no
// editing. Cells are addressed as the list addresses them: (column, row) with row 0 the header.
class SalesGrid final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesGrid)

public:
    static constexpr int DefaultColWidth = 68;
    static constexpr int DefaultRowHeight = 20;

    explicit SalesGrid(const SalesList &list, QWidget *parent = nullptr);

    SalesListModel *listModel() const { return m_model; }

    // Around a change of the list's size or content. Column widths survive the reset.
    void beginListReset();
    void endListReset();
    void listRowsChanged(int firstRow, int lastRow);
    // Shows which invoice each row goes to and the cells the export would stop on (null: none).
    // A change of the list drops it.
    void setPreview(std::shared_ptr<const ExportPreview> preview);
    // Widths of the first columns, in pixels.
    void setColumnWidths(const QList<int> &widths);
    // The widths of the columns the program reads, as users know the grid of a full list.
    void setReadColumnWidths();
    // Makes cell (col, row) current and visible. The header row cannot be current.
    void setCurrentCell(int col, int row);
    // Brings cell (col, row) into sight and, for an item row, makes it current and gives the grid
    // the focus; for the header (row 0) scrolls to the top.
    void showCell(int col, int row);
    // The current cell as (col, row) of the list; (-1, -1) when there is none.
    QPoint currentCell() const;

private:
    SalesListModel *m_model;
    QList<int> m_savedWidths;
};

} // namespace kpxml
