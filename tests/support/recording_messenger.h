// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/messenger.h"

#include <QList>
#include <QString>

namespace kpxml::test {

// A Messenger for tests: answers questions from a script and keeps everything that was shown.
class RecordingMessenger final : public Messenger
{
public:
    enum class Kind { Box, Plain, Error };
    struct Shown
    {
        Kind kind;
        QString text;
        QString title; // empty for plain messages and error boxes (they carry the program's title)
        MessageIcon icon;
        MessageButtons buttons;
    };

    // Answers for Yes/No boxes, used in order; when they run out, Yes.
    QList<Answer> answers;
    QList<Shown> shown;

    Answer messageBox(const QString &text, const QString &title, MessageIcon icon,
                      MessageButtons buttons) override
    {
        shown.append({Kind::Box, text, title, icon, buttons});
        if (buttons == MessageButtons::Ok)
            return Answer::Ok;
        return answers.isEmpty() ? Answer::Yes : answers.takeFirst();
    }
    void plainMessage(const QString &text) override
    {
        shown.append({Kind::Plain, text, {}, MessageIcon::None, MessageButtons::Ok});
    }
    void errorBox(const QString &text) override
    {
        shown.append({Kind::Error, text, {}, MessageIcon::Error, MessageButtons::Ok});
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out.append(s.text);
        return out;
    }
};

} // namespace kpxml::test
