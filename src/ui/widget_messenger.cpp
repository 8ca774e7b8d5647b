// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widget_messenger.h"

#include "ui/message_text.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

#include <cstdio>
#include <utility>

namespace kpxml {

namespace {

// A Yes/No box must be answered with one of its buttons: Escape and the title bar's close button
// would otherwise pick No, and for the export's mode question No means the batch import folders.
class AnswerRequiredBox final : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;
    bool answerRequired = false;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (answerRequired && event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (answerRequired) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

QMessageBox::Icon toQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

Answer show(QWidget *parent, const QString &text, const QString &title, MessageIcon icon,
            MessageButtons buttons, Answer defaultAnswer = Answer::Yes)
{
    AnswerRequiredBox box(parent);
    box.setWindowTitle(title);
    // Texts carry user data (buyer names, cell texts): never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(withLineFeeds(text));
    box.setIcon(toQtIcon(icon));
    // Button captions in Chinese whether or not Qt's own translations are installed.
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultAnswer == Answer::No ? QMessageBox::No : QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        box.answerRequired = true;
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    }
    box.exec();
    if (buttons == MessageButtons::Ok)
        return Answer::Ok;
    return box.clickedButton() == box.button(QMessageBox::Yes) ? Answer::Yes : Answer::No;
}

} // namespace

WidgetMessenger::WidgetMessenger(QWidget *parent, QString programTitle)
    : m_parent(parent)
    , m_programTitle(std::move(programTitle))
{
}

Answer WidgetMessenger::messageBox(const QString &text, const QString &title, MessageIcon icon,
                                   MessageButtons buttons)
{
    return show(m_parent, text, title, icon, buttons);
}

Answer WidgetMessenger::ask(Question question, const QString &text, const QString &title)
{
    // Going on despite a warning is never what Enter does.
    const Answer defaultAnswer =
        question == Question::ExportWithoutTaxNumber ? Answer::No : Answer::Yes;
    return show(m_parent, text, title, MessageIcon::Question, MessageButtons::YesNo, defaultAnswer);
}

void WidgetMessenger::plainMessage(const QString &text)
{
    show(m_parent, text, m_programTitle, MessageIcon::None, MessageButtons::Ok);
}

void WidgetMessenger::errorBox(const QString &text)
{
    show(m_parent, text, m_programTitle, MessageIcon::Error, MessageButtons::Ok);
}

void WidgetMessenger::diagnostic(const QString &text)
{
    if (!text.isEmpty())
        std::fputs(qUtf8Printable(text + u'\n'), stderr);
}

} // namespace kpxml
