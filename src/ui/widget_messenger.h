// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/messenger.h"

#include <QPointer>
#include <QWidget>

namespace kpxml {

// The window's messages as modal QMessageBox dialogs over the window.
class WidgetMessenger final : public Messenger
{
public:
    // programTitle is the caption of plain messages and error boxes.
    WidgetMessenger(QWidget *parent, QString programTitle);

    Answer ask(Question question, const QString &text, const QString &title) override;
    Answer messageBox(const QString &text, const QString &title, MessageIcon icon,
                      MessageButtons buttons) override;
    void plainMessage(const QString &text) override;
    void errorBox(const QString &text) override;
    void diagnostic(const QString &text) override; // standard error

private:
    QPointer<QWidget> m_parent;
    QString m_programTitle;
};

} // namespace kpxml
