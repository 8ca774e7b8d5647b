// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_import_view.h"

#include "ui/sales_grid.h"
#include "ui/status_bar.h"

#include <QApplication>
#include <QProgressBar>

#include <utility>

namespace kpxml {

WindowImportView::WindowImportView(StatusBar *statusBar, int messagePanel, SalesGrid *grid,
                                   QProgressBar *progress)
    : m_statusBar(statusBar)
    , m_messagePanel(messagePanel)
    , m_grid(grid)
    , m_progress(progress)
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

void WindowImportView::setColumnWidths(const QList<int> &widths)
{
    m_grid->setColumnWidths(widths);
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

DeferredMessages::DeferredMessages(Messenger &target)
    : m_target(target)
{
}

Answer DeferredMessages::messageBox(const QString &text, const QString &title, MessageIcon icon,
                                    MessageButtons buttons)
{
    if (buttons != MessageButtons::Ok)
        return m_target.messageBox(text, title, icon, buttons);
    m_held.append({false, text, title, icon});
    return Answer::Ok;
}

void DeferredMessages::plainMessage(const QString &text)
{
    m_held.append({true, text, {}, MessageIcon::None});
}

void DeferredMessages::errorBox(const QString &text)
{
    m_target.errorBox(text);
}

void DeferredMessages::showHeld()
{
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &message : held) {
        if (message.plain)
            m_target.plainMessage(message.text);
        else
            m_target.messageBox(message.text, message.title, message.icon, MessageButtons::Ok);
    }
}

} // namespace kpxml
