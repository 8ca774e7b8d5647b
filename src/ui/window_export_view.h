// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/export_command.h"
#include "export/export_mode.h"

class QComboBox;
class QLabel;

namespace kpxml {

class SalesGrid;

// The export's marks on the window: the error line, the buyer caption's colour, the focus on the
// buyer name and the grid's current cell; and the window's export mode.
class WindowExportView final : public ExportView
{
public:
    WindowExportView(QLabel *errorLine, QLabel *buyerCaption, QComboBox *buyerName, SalesGrid *grid,
                     ExportMode &mode);

    void setErrorLine(const QString &text) override;
    void setBuyerCaptionRed(bool red) override;
    void focusBuyerName() override;
    void setCurrentCell(int col, int row) override;
    void setExportMode(ExportMode mode) override { m_mode = mode; }

private:
    QLabel *m_errorLine;
    QLabel *m_buyerCaption;
    QComboBox *m_buyerName;
    SalesGrid *m_grid;
    ExportMode &m_mode; // the window's export mode, changed as soon as the user chooses
};

// Shared by the commands that touch the same marks.
void showErrorLine(QLabel *errorLine, const QString &text); // the label keeps its text's width
void setCaptionRed(QLabel *caption, bool red);

} // namespace kpxml
