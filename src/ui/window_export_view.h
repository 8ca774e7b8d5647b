// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/export_command.h"

class QComboBox;
class QLabel;

namespace kpxml {

class SalesGrid;

// The export's marks on the window: the error line, the buyer caption's colour and the focus on
// the buyer name, the grid's current cell.
class WindowExportView final : public ExportView
{
public:
    WindowExportView(QLabel *errorLine, QLabel *buyerCaption, QComboBox *buyerName,
                     SalesGrid *grid);

    void showProblem(const QString &text) override;
    void markBuyerNameMissing(bool missing) override;
    void pointAtCell(int col, int row) override;

private:
    QLabel *m_errorLine;
    QLabel *m_buyerCaption;
    QComboBox *m_buyerName;
    SalesGrid *m_grid;
};

// Shared by the commands that touch the same marks.
void showErrorLine(QLabel *errorLine, const QString &text); // the label keeps its text's width
void setCaptionRed(QLabel *caption, bool red);

} // namespace kpxml
