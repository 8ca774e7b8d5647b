// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kpxml {

enum class MessageIcon { None, Question, Information, Warning, Error };
enum class MessageButtons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

// The Yes/No questions the commands ask. A caller that answers without a user (the command line,
// the tests) ties each answer to one of these, so that a question asked in another order, or a new
// one, cannot silently take another question's answer.
enum class Question {
    ConfirmExport, // the list and the invoice details are right: Yes goes on with the export
    ExportMode,    // Yes: manual import (a folder per buyer); No: the batch import folders
    // An ordinary e-invoice to a buyer that reads as a company has no tax number: Yes writes the
    // files all the same (the platform may then refuse them), No ends the export.
    ExportWithoutTaxNumber,
};

// Every question and message of the commands goes through here. The window shows real message
// boxes; the command line answers and prints; tests script the answers and record what was shown.
class Messenger
{
public:
    virtual ~Messenger() = default;

    // A message box with its own title, one icon and OK or Yes/No. Returns the button pressed.
    virtual Answer messageBox(const QString &text, const QString &title, MessageIcon icon,
                              MessageButtons buttons) = 0;
    // A Yes/No question of a command: question icon, the given title, Yes or No back. The window
    // shows it as any Yes/No box; scripted messengers answer by the question, not by the order.
    virtual Answer ask(Question /*question*/, const QString &text, const QString &title)
    {
        return messageBox(text, title, MessageIcon::Question, MessageButtons::YesNo);
    }
    // The plain message: OK only, no icon, the program's title as caption.
    virtual void plainMessage(const QString &text) = 0;
    // The standard error box: the error's text, error icon, OK, the program's title as caption.
    virtual void errorBox(const QString &text) = 0;
    // The full technical text behind a message, for the administrator (standard error), never
    // shown in a box. Dropped unless the program keeps it.
    virtual void diagnostic(const QString & /*text*/) { }
};

// Lines of one message are joined by a single carriage return (code 13), no line feed.
inline QString joinLines(const QStringList &lines)
{
    return lines.join(QChar(u'\r'));
}

} // namespace kpxml
