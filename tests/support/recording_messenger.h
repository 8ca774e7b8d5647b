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

    // Answers for the questions, used in order. A question the script does not expect (no answer
    // left, or the next answer is meant for another question) fails the test, naming the question,
    // and is answered No: a new or reordered question shows up instead of taking an answer.
    QList<Reply> answers;
    QList<Shown> shown;

    RecordingMessenger() = default;
    RecordingMessenger(const RecordingMessenger &) = default;
    RecordingMessenger &operator=(const RecordingMessenger &) = default;
    // An answer left over means a question the test expected was never asked.
    ~RecordingMessenger() override
    {
        if (!answers.isEmpty() && QTest::currentTestFunction())
            fail(QStringLiteral("%1 scripted answer(s) left: the first is for question %2, "
                                "which was never asked")
                     .arg(answers.size())
                     .arg(questionName(answers.first().question)));
    }

    Answer ask(Question question, const QString &text, const QString &title) override
    {
        shown.append({Kind::Box, text, title, MessageIcon::Question, MessageButtons::YesNo});
        if (answers.isEmpty()) {
            fail(QStringLiteral("question %1 was not expected (no scripted answer left): %2: %3")
                     .arg(questionName(question), title, text));
            return Answer::No;
        }
        const Reply reply = answers.takeFirst();
        if (reply.question != question) {
            fail(QStringLiteral("question %1 was asked where %2 was expected: %3: %4")
                     .arg(questionName(question), questionName(reply.question), title, text));
            return Answer::No;
        }
        return reply.answer;
    }
    Answer messageBox(const QString &text, const QString &title, MessageIcon icon,
                      MessageButtons buttons) override
    {
        shown.append({Kind::Box, text, title, icon, buttons});
        if (buttons != MessageButtons::Ok)
            fail(QStringLiteral("a Yes/No box asked without naming its question: %1: %2")
                     .arg(title, text));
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

private:
    static QString questionName(Question question)
    {
        switch (question) {
        case Question::ConfirmExport:
            return QStringLiteral("ConfirmExport");
        case Question::ExportMode:
            return QStringLiteral("ExportMode");
        case Question::ExportWithoutTaxNumber:
            return QStringLiteral("ExportWithoutTaxNumber");
        }
        return QStringLiteral("Question(%1)").arg(static_cast<int>(question));
    }
    static void fail(const QString &message)
    {
        QTest::qFail(message.toUtf8().constData(), __FILE__, __LINE__);
    }
};

// The answer of an export that is confirmed and asks nothing more: it stops at a check of the
// list or the header, or it writes the e-invoice workbooks, which have no mode.
inline QList<RecordingMessenger::Reply> confirmedExport()
{
    return {{Question::ConfirmExport, Answer::Yes}};
}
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
