// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status_bar.h"

#include <QPainter>
#include <QPalette>
#include <qdrawutil.h>

namespace kpxml {

namespace {
constexpr int PanelGap = 2; // space between two panels' frames
constexpr int TopMargin = 2;
constexpr int TextIndent = 3;
} // namespace

StatusBar::StatusBar(QWidget *parent)
    : QWidget(parent)
{
}

int StatusBar::addPanel(int width, const QString &text, bool programDrawn)
{
    // The new panel is now the last and stretches to the right edge, while the former last one
    // shrinks to its own width. Hence the whole bar is repainted and every hosted rectangle
    // announced again.
    m_panels.append({width, text, programDrawn});
    update();
    layOutProgramPanels();
    return panelCount() - 1;
}

QString StatusBar::panelText(int index) const
{
    // QList::value gives a default Panel for an index out of range, so the answer is then an empty
    // text; panelWidth gives 0 in the same way.
    return m_panels.value(index).text;
}

void StatusBar::setPanelText(int index, const QString &text)
{
    if (index < 0 || index >= panelCount() || m_panels[index].text == text)
        return;
    m_panels[index].text = text;
    update(panelRect(index));
}

int StatusBar::panelWidth(int index) const
{
    return m_panels.value(index).width;
}

void StatusBar::setPanelWidth(int index, int width)
{
    // The test for an equal width also ends the recursion when a receiver of panelLaidOut sets a
    // width from inside the signal.
    if (index < 0 || index >= panelCount() || m_panels[index].width == width)
        return;
    m_panels[index].width = width;
    update();
    layOutProgramPanels();
}

QRect StatusBar::panelRect(int index) const
{
    if (index < 0 || index >= panelCount())
        return {};
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += m_panels[i].width;
    const bool last = index == panelCount() - 1;
    // With widths 100, 50 and 80 in a bar 400 wide, panel 1 runs from 100 to 148 and panel 2, the
    // last, from 150 to 400.
    const int right = last ? width() : left + m_panels[index].width - PanelGap;
    // A QRect made from two points includes both corners, hence the -1 on the right and at the
    // bottom.
    return QRect(QPoint(left, TopMargin), QPoint(right - 1, height() - 1));
}

void StatusBar::layOutProgramPanels()
{
    for (int i = 0; i < panelCount(); ++i) {
        // The rectangle is worked out anew for each panel, so a width changed by an earlier
        // receiver already counts.
        if (m_panels[i].programDrawn)
            emit panelLaidOut(this, i, panelRect(i));
    }
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutProgramPanels();
}

void StatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int i = 0; i < panelCount(); ++i) {
        if (m_panels[i].programDrawn)
            continue; // what it hosts paints itself
        const QRect r = panelRect(i);
        qDrawShadePanel(&painter, r, palette(), true, 1);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect textRect = r.adjusted(TextIndent, 1, -TextIndent, -1);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         m_panels[i].text);
    }
}

} // namespace kpxml
