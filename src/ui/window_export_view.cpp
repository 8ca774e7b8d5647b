// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_export_view.h"

#include "ui/sales_grid.h"

#include <QComboBox>
#include <QLabel>

namespace kpxml {

void showErrorLine(QLabel *errorLine, const QString &text)
{
    errorLine->setText(text);
    // The height stays as it was and only the width follows the text, so an empty text leaves a
    // label of width 0.
    errorLine->resize(errorLine->fontMetrics().horizontalAdvance(text), errorLine->height());
}

void setCaptionRed(QLabel *caption, bool red)
{
    // The normal colour is read from the parent, because the caption's own palette may still hold
    // the red of an earlier call. The caption must therefore have a parent widget.
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText,
                     red ? QColor(Qt::red)
                         : caption->parentWidget()->palette().color(QPalette::WindowText));
    caption->setPalette(palette);
}

WindowExportView::WindowExportView(QLabel *errorLine, QLabel *buyerCaption, QComboBox *buyerName,
                                   SalesGrid *grid)
    : m_errorLine(errorLine)
    , m_buyerCaption(buyerCaption)
    , m_buyerName(buyerName)
    , m_grid(grid)
{
}

void WindowExportView::showProblem(const QString &text)
{
    showErrorLine(m_errorLine, text);
}

void WindowExportView::markBuyerNameMissing(bool missing)
{
    setCaptionRed(m_buyerCaption, missing);
    // Clearing the mark leaves the focus where the user has it.
    if (missing)
        m_buyerName->setFocus(Qt::OtherFocusReason);
}

void WindowExportView::pointAtCell(int col, int row)
{
    m_grid->setCurrentCell(col, row);
}

} // namespace kpxml
