// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widget_messenger.h"

#include "ui/program_title.h"
#include "widget_test_main.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <functional>

using namespace kpxml;

namespace {

// Runs `inspect` on the message box as soon as it is shown, from inside its modal loop.
void whenBoxShown(std::function<void(QMessageBox *)> inspect)
{
    // Has no parent and lives on the heap because this function returns before any box exists.
    // Callers must therefore arm it before the messenger call, which blocks in the box's modal
    // loop while the timer keeps firing there.
    auto *timer = new QTimer;
    timer->setInterval(5);
    // The lambda copies `inspect`, so it outlives the parameter. Locals that a test captures by
    // reference stay valid because the blocking messenger call keeps the test function on the
    // stack.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // No modal widget, or one that is not a message box, gives null here, and the next tick
        // tries again.
        if (!box || !box->isVisible())
            return;
        // Stopped before `inspect` runs, so that events handled during the inspection cannot start
        // it a second time.
        timer->stop();
        // A plain delete would destroy the timer inside its own signal, together with the lambda
        // still running.
        timer->deleteLater();
        inspect(box);
    });
    timer->start();
}

} // namespace

// Each box test follows one order: arm whenBoxShown, make the blocking messenger call, then
// compare what the lambda recorded. The lambda must dismiss the box, or the call does not return.
class WidgetMessengerTest : public QObject
{
    Q_OBJECT

private slots:
    void testBoxes_data();
    void testBoxes();
    void testLineBreaks_data();
    void testLineBreaks();
    void testYesNoNeedsAnAnswer();
    void testProgramTitle_data();
    void testProgramTitle();
};

void WidgetMessengerTest::testBoxes_data()
{
    QTest::addColumn<int>("kind"); // 0 message box, 1 plain message, 2 error box
    // Only kind 0 uses this value, cast back to MessageIcon; the other kinds pass a filler 0.
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("yesNo");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("qtIcon");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");

    QTest::newRow("question yes/no")
        << 0 << int(MessageIcon::Question) << true << QStringLiteral("提示")
        << int(QMessageBox::Question)
        << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No);
    QTest::newRow("information ok")
        << 0 << int(MessageIcon::Information) << false << QStringLiteral("导入提示")
        << int(QMessageBox::Information) << QMessageBox::StandardButtons(QMessageBox::Ok);
    QTest::newRow("warning ok") << 0 << int(MessageIcon::Warning) << false
                                << QStringLiteral("导出失败") << int(QMessageBox::Warning)
                                << QMessageBox::StandardButtons(QMessageBox::Ok);
    QTest::newRow("error ok") << 0 << int(MessageIcon::Error) << false
                              << QStringLiteral("单行金额超限提示") << int(QMessageBox::Critical)
                              << QMessageBox::StandardButtons(QMessageBox::Ok);
    QTest::newRow("no icon ok") << 0 << int(MessageIcon::None) << false
                                << QStringLiteral("导出提示") << int(QMessageBox::NoIcon)
                                << QMessageBox::StandardButtons(QMessageBox::Ok);
    // plainMessage and errorBox take no title, so the expected one is the name given to the
    // messenger's constructor.
    QTest::newRow("plain message")
        << 1 << 0 << false << QStringLiteral("Kpxml") << int(QMessageBox::NoIcon)
        << QMessageBox::StandardButtons(QMessageBox::Ok);
    QTest::newRow("error box") << 2 << 0 << false << QStringLiteral("Kpxml")
                               << int(QMessageBox::Critical)
                               << QMessageBox::StandardButtons(QMessageBox::Ok);
}

void WidgetMessengerTest::testBoxes()
{
    QFETCH(int, kind);
    QFETCH(int, icon);
    QFETCH(bool, yesNo);
    QFETCH(QString, title);
    QFETCH(int, qtIcon);
    QFETCH(QMessageBox::StandardButtons, buttons);

    QWidget parent;
    WidgetMessenger messenger(&parent, QStringLiteral("Kpxml"));
    // Two lines joined by CR, and markup that must stay text.
    const QString text =
        joinLines({QStringLiteral("第一行<b>甲&乙</b>"), QStringLiteral("第二行")});

    QMessageBox::Icon shownIcon{};
    QString shownTitle;
    QString shownText;
    Qt::TextFormat format{};
    QMessageBox::StandardButtons shownButtons;
    QStringList captions;
    // The lambda only records. A failing QCOMPARE returns from the function it stands in, which
    // here would leave the box open and the test stuck in the modal loop.
    whenBoxShown([&](QMessageBox *box) {
        shownIcon = box->icon();
        shownTitle = box->windowTitle();
        shownText = box->text();
        format = box->textFormat();
        shownButtons = box->standardButtons();
        for (QAbstractButton *button : box->buttons())
            captions.append(button->text());
        // Yes/no rows answer No; the Yes answer is covered by testYesNoNeedsAnAnswer.
        box->button(yesNo ? QMessageBox::No : QMessageBox::Ok)->click();
    });

    // Kinds 1 and 2 assign no answer, so this start value is what lets them pass the last
    // comparison.
    Answer answer = Answer::Ok;
    if (kind == 0)
        answer = messenger.messageBox(text, title, MessageIcon(icon),
                                      yesNo ? MessageButtons::YesNo : MessageButtons::Ok);
    else if (kind == 1)
        messenger.plainMessage(text);
    else
        messenger.errorBox(text);

    QCOMPARE(shownTitle, title);
    QCOMPARE(int(shownIcon), qtIcon);
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(format, Qt::PlainText);
    // Button order depends on the platform's style, so the captions are sorted by code unit, which
    // puts 否 (U+5426) before 是 (U+662F).
    captions.sort();
    QCOMPARE(captions,
             yesNo ? QStringList({QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")})
                   : QStringList{QStringLiteral("确定")});
    QCOMPARE(shownText, QStringLiteral("第一行<b>甲&乙</b>\n第二行"));
    QCOMPARE(answer, yesNo ? Answer::No : Answer::Ok);
}

void WidgetMessengerTest::testLineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Each CR becomes one line feed, so the doubled CR keeps its blank line.
    QTest::newRow("CR") << QStringLiteral("甲\r乙\r\r丙") << QStringLiteral("甲\n乙\n\n丙");
    // A CR LF pair counts as a single break: two pairs give two line feeds, not four.
    QTest::newRow("CR LF") << QStringLiteral("甲\r\n\r\n乙") << QStringLiteral("甲\n\n乙");
}

void WidgetMessengerTest::testLineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QWidget parent;
    WidgetMessenger messenger(&parent, QStringLiteral("Kpxml"));
    QString actual;
    whenBoxShown([&](QMessageBox *box) {
        actual = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    messenger.plainMessage(text);
    QCOMPARE(actual, shown);
}

void WidgetMessengerTest::testYesNoNeedsAnAnswer()
{
    QWidget parent;
    WidgetMessenger messenger(&parent, QStringLiteral("Kpxml"));
    bool stillShownAfterEscape = false;
    bool stillShownAfterClose = false;
    // Order matters: both attempts to dismiss the box without an answer come first, with its
    // visibility noted after each, and only then does Enter end the modal loop.
    whenBoxShown([&](QMessageBox *box) {
        QTest::keyClick(box, Qt::Key_Escape);
        stillShownAfterEscape = box->isVisible();
        box->close();
        stillShownAfterClose = box->isVisible();
        // Enter takes the default button, Yes.
        QTest::keyClick(box, Qt::Key_Return);
    });
    const Answer answer =
        messenger.messageBox(QStringLiteral("请选择"), QStringLiteral("数据保存路径选择"),
                             MessageIcon::Question, MessageButtons::YesNo);
    QVERIFY(stillShownAfterEscape);
    QVERIFY(stillShownAfterClose);
    QCOMPARE(answer, Answer::Yes);
}

void WidgetMessengerTest::testProgramTitle_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << QStringLiteral("kpxml") << QStringLiteral("kpxml");
    QTest::newRow("capitals after the first")
        << QStringLiteral("KPXML.exe") << QStringLiteral("Kpxml");
    // The name is cut at the first dot to "KpXml"; then the first character stays as it is and the
    // rest is lowered, giving "Kpxml". The "plain" row shows that a small first letter is not
    // raised.
    QTest::newRow("up to the first dot")
        << QStringLiteral("KpXml.Tool.exe") << QStringLiteral("Kpxml");
    // Nothing stands before the dot, so the title is empty.
    QTest::newRow("dot first") << QStringLiteral(".kpxml") << QString();
    QTest::newRow("non-ASCII") << QStringLiteral("开票XML.exe") << QStringLiteral("开票xml");
}

void WidgetMessengerTest::testProgramTitle()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QCOMPARE(programTitle(fileName), title);
}

// The macro's main sets up the temporary home before it creates the QApplication, so Qt starts
// with the redirected folders.
KPXML_WIDGET_TEST_MAIN(WidgetMessengerTest)
#include "widget_messenger_test.moc"
