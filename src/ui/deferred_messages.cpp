// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/deferred_messages.h"

#include <utility>

namespace kpxml {

// Stands in front of another messenger and queues what needs no reply, in order, until showHeld()
// passes it on. The target is kept by reference and must outlive this object; messages still held
// at destruction are not shown.
DeferredMessages::DeferredMessages(Messenger &target)
    : m_target(target)
{
}

Answer DeferredMessages::messageBox(const QString &text, const QString &title, MessageIcon icon,
                                    MessageButtons buttons)
{
    // An OK box has one possible answer, so it can be given before the box is seen; other buttons
    // need the user's real choice.
    if (buttons != MessageButtons::Ok)
        return m_target.messageBox(text, title, icon, buttons);
    m_held.append({false, text, title, icon});
    return Answer::Ok;
}

Answer DeferredMessages::ask(Question question, const QString &text, const QString &title)
{
    return m_target.ask(question, text, title);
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
    // The list is emptied before the first box opens, so a message held meanwhile waits for the
    // next showHeld() and does not disturb this loop.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &message : held) {
        if (message.plain)
            m_target.plainMessage(message.text);
        else
            m_target.messageBox(message.text, message.title, message.icon, MessageButtons::Ok);
    }
}

bool DeferredMessages::appendToLastHeld(const QString &paragraph)
{
    if (m_held.isEmpty())
        return false;
    QString &text = m_held.last().text;
    text = joinLines({text, QString(), paragraph});
    return true;
}

} // namespace kpxml
