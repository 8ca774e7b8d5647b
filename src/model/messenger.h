// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kpxml {

enum class MessageIcon { None, Question, Information, Warning, Error };
enum class MessageButtons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

// Every question and message of the commands goes through here. The window shows real message
// boxes; the command line answers and prints; tests script the answers and record what was shown.
class Messenger
{
public:
    virtual ~Messenger() = default;

    // A message box with its own title, one icon and OK or Yes/No. Returns the button pressed.
    virtual Answer messageBox(const QString &text, const QString &title, MessageIcon icon,
                              MessageButtons buttons) = 0;
    // The plain message: OK only, no icon, the program's title as caption.
    virtual void plainMessage(const QString &text) = 0;
    // The standard error box: the error's text, error icon, OK, the program's title as caption.
    virtual void errorBox(const QString &text) = 0;
};

// Lines of one message are joined by a single carriage return (code 13), no line feed.
inline QString joinLines(const QStringList &lines)
{
    return lines.join(QChar(u'\r'));
}

} // namespace kpxml
