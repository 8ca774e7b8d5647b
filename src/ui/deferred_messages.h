// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/messenger.h"

#include <QList>
#include <QString>

namespace kpxml {

// Holds the messages that only inform (OK boxes, plain messages) until showHeld(), so that they
// appear after the busy state has ended; questions and error boxes go through at once.
class DeferredMessages final : public Messenger
{
public:
    explicit DeferredMessages(Messenger &target);

    Answer messageBox(const QString &text, const QString &title, MessageIcon icon,
                      MessageButtons buttons) override;
    Answer ask(Question question, const QString &text, const QString &title) override;
    void plainMessage(const QString &text) override;
    void errorBox(const QString &text) override;

    void showHeld();
    // Adds a paragraph to the last message held, after a blank line; false when none is held.
    bool appendToLastHeld(const QString &paragraph);

private:
    struct Held
    {
        bool plain;
        QString text;
        QString title;
        MessageIcon icon;
    };
    Messenger &m_target;
    QList<Held> m_held;
};

} // namespace kpxml
