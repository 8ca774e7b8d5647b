// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_import_view.h"

#include "import/sheet.h"
#include "ui/sales_grid.h"
#include "ui/status_bar.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <thread>

namespace kpxml {

WindowImportView::WindowImportView(StatusBar *statusBar, int messagePanel, SalesGrid *grid,
                                   QProgressBar *progress, const bool &closing)
    : m_statusBar(statusBar)
    , m_messagePanel(messagePanel)
    , m_grid(grid)
    , m_progress(progress)
    , m_closing(closing)
{
}

void WindowImportView::setStatusText(const QString &text)
{
    m_statusBar->setPanelText(m_messagePanel, text);
}

void WindowImportView::listAboutToBeReset()
{
    m_grid->beginListReset();
}

void WindowImportView::listReset()
{
    m_grid->endListReset();
}

void WindowImportView::rowsCopied(int firstRow, int lastRow)
{
    m_grid->listRowsChanged(firstRow, lastRow);
}

void WindowImportView::allColumnsImported()
{
    m_grid->setReadColumnWidths();
}

void WindowImportView::showProgress(int maximum)
{
    m_progress->setRange(0, maximum);
    m_progress->setValue(0);
    m_progress->show();
}

void WindowImportView::setProgress(int position)
{
    m_progress->setValue(position);
}

void WindowImportView::hideProgress()
{
    m_progress->hide();
}

void WindowImportView::processEvents()
{
    QCoreApplication::processEvents();
}

namespace {

// How often the bar follows the reading.
constexpr int ReadProgressIntervalMs = 20;

void showReadProgress(QProgressBar *bar, const ReadProgress &progress)
{
    const std::size_t expected = progress.expected.load(std::memory_order_relaxed);
    if (expected == 0) {
        bar->setRange(0, 0); // no estimate: the bar shows that work goes on
        return;
    }
    // The estimate may fall short; the bar then fills up and waits for the copy.
    constexpr std::size_t Max = std::numeric_limits<int>::max();
    const std::size_t cells = std::min(progress.cells.load(std::memory_order_relaxed), expected);
    bar->setRange(0, static_cast<int>(std::min(expected, Max)));
    bar->setValue(static_cast<int>(std::min(cells, Max)));
}

} // namespace

void WindowImportView::runAside(const std::function<void()> &work)
{
    ReadProgress progress;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    QEventLoop loop;
    QTimer ticker;
    ticker.setInterval(ReadProgressIntervalMs);
    QObject::connect(&ticker, &QTimer::timeout, m_progress, [&] {
        if (m_closing)
            loop.quit();
        else
            showReadProgress(m_progress, progress);
    });
    showReadProgress(m_progress, progress);
    m_progress->show();
    ticker.start();
    {
        // Joined before anything it uses goes out of scope, whichever way this block is left.
        const std::jthread worker([&] {
            try {
                const ReadProgressScope scope(progress);
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            done.store(true);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // Returns when the worker is done, when the window is closed, or when the application
        // quits. In the last two cases the worker stops at its next block of cells, so that the
        // join does not wait for the whole workbook.
        loop.exec();
        if (!done.load())
            progress.cancelled.store(true, std::memory_order_relaxed);
    }
    ticker.stop();
    if (m_closing || progress.cancelled.load(std::memory_order_relaxed)) {
        m_progress->hide();
        throw ImportCancelled();
    }
    if (failure) {
        m_progress->hide();
        std::rethrow_exception(failure);
    }
}

BusyGuard::BusyGuard(const QList<QWidget *> &controls)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QWidget *control : controls) {
        if (control->isEnabled()) {
            control->setEnabled(false);
            m_disabled.append(control);
        }
    }
}

BusyGuard::~BusyGuard()
{
    for (const QPointer<QWidget> &control : m_disabled) {
        if (control)
            control->setEnabled(true);
    }
    QApplication::restoreOverrideCursor();
}

} // namespace kpxml
