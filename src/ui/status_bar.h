// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace kpxml {

// A status bar of fixed-width text panels, left to right. A panel marked program-drawn shows no
// text: whenever the panels are laid out (the bar is shown or resized, a panel is added or
// changes width) the bar emits panelLaidOut with its rectangle, and the owner places whatever the
// panel hosts (the progress bar). Painting places nothing. The last panel reaches to the right
// edge.
class StatusBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusBar)

public:
    explicit StatusBar(QWidget *parent = nullptr);

    // Appends a panel; returns its index.
    int addPanel(int width, const QString &text = {}, bool programDrawn = false);
    int panelCount() const { return static_cast<int>(m_panels.size()); }

    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);
    int panelWidth(int index) const;
    void setPanelWidth(int index, int width);
    // The panel's rectangle in the bar's coordinates, inside its frame.
    QRect panelRect(int index) const;

signals:
    void panelLaidOut(kpxml::StatusBar *bar, int index, const QRect &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Emits panelLaidOut for every program-drawn panel. A receiver may change a panel's width,
    // which lays the panels out again from inside; that repeats only while widths change.
    void layOutProgramPanels();

    struct Panel
    {
        int width = 0;
        QString text;
        bool programDrawn = false;
    };
    QList<Panel> m_panels;
};

} // namespace kpxml
