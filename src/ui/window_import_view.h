// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "import/import_command.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QProgressBar;

namespace kpxml {

class SalesGrid;
class StatusBar;

// The import's display on the window: status panel 2, the grid and the progress bar.
// `closing` turns true when the user closes the window: the import then stops where it is.
class WindowImportView final : public ImportView
{
public:
    WindowImportView(StatusBar *statusBar, int messagePanel, SalesGrid *grid,
                     QProgressBar *progress, const bool &closing);

    void setStatusText(const QString &text) override;
    void listAboutToBeReset() override;
    void listReset() override;
    void rowsCopied(int firstRow, int lastRow) override;
    void allColumnsImported() override;
    void showProgress(int maximum) override;
    void setProgress(int position) override;
    void hideProgress() override;
    void processEvents() override;
    bool cancelled() override { return m_closing; }
    // Reads on a worker thread while this one goes on handling the window's events, with the
    // progress bar counting the cells read so far. The grid is not touched before the work ends.
    // Closed meanwhile, the reading stops at its next block of cells and ImportCancelled follows.
    void runAside(const std::function<void()> &work) override;

private:
    StatusBar *m_statusBar;
    int m_messagePanel;
    SalesGrid *m_grid;
    QProgressBar *m_progress;
    const bool &m_closing;
};

// For as long as it lives: the busy cursor, and the given controls disabled so that no second
// command starts over a half-filled list while the import lets window events through. Both are
// restored however the import ends.
class BusyGuard final
{
public:
    explicit BusyGuard(const QList<QWidget *> &controls);
    ~BusyGuard();
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    QList<QPointer<QWidget>> m_disabled;
};

} // namespace kpxml
