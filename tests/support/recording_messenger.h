// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/messenger.h"

#include <QList>
#include <QString>
#include <QTest>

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

    // One scripted answer and the question it answers.
    struct Reply
    {
        Question question;
        Answer answer;
    };

    // Answers for the questions, used in order; when they run out, Yes. An answer meant for
    // another question than the one asked fails the test: a reordered command shows up here.
    QList<Reply> answers;
    QList<Shown> shown;

    Answer ask(Question question, const QString &text, const QString &title) override
    {
        shown.append({Kind::Box, text, title, MessageIcon::Question, MessageButtons::YesNo});
        if (answers.isEmpty())
            return Answer::Yes;
        const Reply reply = answers.takeFirst();
        if (reply.question != question) {
            QTest::qFail("the next scripted answer is for another question", __FILE__, __LINE__);
            return Answer::No;
        }
        return reply.answer;
    }
    Answer messageBox(const QString &text, const QString &title, MessageIcon icon,
                      MessageButtons buttons) override
    {
        shown.append({Kind::Box, text, title, icon, buttons});
        if (buttons != MessageButtons::Ok)
            QTest::qFail("a Yes/No box asked without naming its question", __FILE__, __LINE__);
        return Answer::Ok;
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

    // One line per message with everything the user sees of it, so that a test compares the
    // whole message at once: "plain: TEXT", "error: TEXT" or "box TITLE ICON BUTTONS: TEXT"
    // (ICON none, question, information, warning or error; BUTTONS ok or yesno).
    static QString describe(const Shown &s)
    {
        static const char *const icons[] = {"none", "question", "information", "warning", "error"};
        switch (s.kind) {
        case Kind::Plain:
            return QStringLiteral("plain: ") + s.text;
        case Kind::Error:
            return QStringLiteral("error: ") + s.text;
        case Kind::Box:
            break;
        }
        return QStringLiteral("box %1 %2 %3: %4")
            .arg(s.title, QLatin1String(icons[static_cast<int>(s.icon)]),
                 s.buttons == MessageButtons::YesNo ? QStringLiteral("yesno")
                                                    : QStringLiteral("ok"),
                 s.text);
    }
    QStringList described() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out.append(describe(s));
        return out;
    }
};

// The answers of an export that goes on to write its files: confirmed, then the mode.
inline QList<RecordingMessenger::Reply> manualExport()
{
    return {{Question::ConfirmExport, Answer::Yes}, {Question::ExportMode, Answer::Yes}};
}
inline QList<RecordingMessenger::Reply> batchExport()
{
    return {{Question::ConfirmExport, Answer::Yes}, {Question::ExportMode, Answer::No}};
}

} // namespace kpxml::test
