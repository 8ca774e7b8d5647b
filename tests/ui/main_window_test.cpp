// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include "app/window_start.h"
#include "buyers/register_file.h"
#include "model/clock.h"
#include "model/error.h"
#include "model/program_version.h"
#include "model/sales_columns.h"
#include "support/files_under.h"
#include "support/fixed_clock.h"
#include "support/recording_messenger.h"
#include "support/sales_lists.h"
#include "support/widget_lookup.h"
#include "ui/sales_grid.h"
#include "ui/status_bar.h"
#include "widget_test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace kpxml;
using namespace kpxml::test;

namespace {

// Throws from the first message box, as a failing command would.
class ThrowingMessenger final : public Messenger
{
public:
    // Texts of the error boxes in the order they came. testErrorEscapingHandlerIsShown() compares
    // the whole list, so an extra or repeated box fails it as well.
    QStringList errors;
    // An export asks for confirmation before its checks, so the exception leaves from inside the
    // click handler before the list or the buyer has been looked at.
    Answer messageBox(const QString &, const QString &, MessageIcon, MessageButtons) override
    {
        throw Error(QStringLiteral("磁盘已满"));
    }
    void plainMessage(const QString &) override { }
    // Must not throw: the window comes here to report an exception it has already caught.
    void errorBox(const QString &text) override { errors.append(text); }
};

// The rate the lists of these tests carry, as the sales lists of the 17 % years did.
const QString OldRate = QStringLiteral("0.17");

// Panel 2, counted from 0, is the wide one that shows the click count of the hidden label. The
// form must have a child named "statusBar", as the lookup result is used directly.
QString statusText(const MainWindow &form)
{
    return form.findChild<StatusBar *>(QStringLiteral("statusBar"))->panelText(2);
}

} // namespace

// Drives a real main window, built by startWindow() as the program builds it, with a recording
// messenger and a fixed clock in place of message boxes and system time. Controls are found by
// object name, so renaming one in the window breaks the tests that use it. A test scripts its
// answers in m_messenger before the click that opens the boxes, then reads what was shown. Slots
// ending in _data supply the rows for the slot of the same name.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void testStartWithoutRegisterEnds_data();
    void testStartWithoutRegisterEnds();
    void testLayout_data();
    void testLayout();
    void testWindowFrame();
    void testStatusBarAndProgressPanel();
    void testTabOrder();
    void testHiddenSwitchCycle();
    void testLimitChangeClearsOnlyTheErrorLine();
    void testExportThroughButton_data();
    void testExportThroughButton();
    void testMissingBuyerMarksCaptionAndFocus();
    void testClosingEndsTheProgram();
    void testErrorEscapingHandlerIsShown_data();
    void testErrorEscapingHandlerIsShown();

private:
    template<typename T>
    T *widget(const char *name) const
    {
        return widgetNamed<T>(*m_form, name);
    }
    void click(const char *name) { clickWidget(*m_form, name); }

    // The order of these members matters: they are destroyed in reverse, so the window goes before
    // the clock and the messenger it holds pointers to, and before its folder.
    std::unique_ptr<QTemporaryDir> m_appDir;
    RecordingMessenger m_messenger;
    FixedClock m_clock;
    std::unique_ptr<MainWindow> m_form;
};

// Qt Test calls this before each test function and again before each data row, so clicks, list
// contents and files of one row do not reach the next.
void MainWindowTest::init()
{
    m_appDir = std::make_unique<QTemporaryDir>();
    // The register has to exist before the window is started; without one startWindow() returns no
    // window and m_form would be null.
    createEmptyRegister(registerPath(ProgramFolder(m_appDir->path())));
    // Assigning a fresh object clears the recorded boxes and the scripted answers.
    m_messenger = RecordingMessenger();
    m_form = startWindow(WindowStartChoices{m_appDir->path(), &m_messenger, &m_clock}).window;
}

void MainWindowTest::cleanup()
{
    // The window goes first, while its folder still exists. Destroying the QTemporaryDir then
    // deletes the folder together with the register and any exported files.
    m_form.reset();
    m_appDir.reset();
    // The messenger outlives the test; an answer left over is a question that was never asked.
    QVERIFY2(m_messenger.answers.isEmpty(), "a scripted answer was never asked for");
}

void MainWindowTest::testStartWithoutRegisterEnds_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::newRow("no file beside the program") << false;
    QTest::newRow("server down") << true;
}

// The same message whether the file is missing or the server is down; the store's reason is
// kept for standard error.
void MainWindowTest::testStartWithoutRegisterEnds()
{
    QFETCH(bool, onServer);
    // A second, empty folder, because the one from init() already has a register.
    QTemporaryDir bare;
    // A recorder of its own, so that the count of one box below covers this start alone.
    RecordingMessenger messenger;
    WindowStartChoices choices{bare.path(), &messenger, &m_clock};
    if (onServer) {
        // The host is a path inside the fresh folder that nothing has created, so the connection
        // fails without depending on any real server.
        choices.buyerRegister = RegisterLocation::server(
            QStringLiteral("host=%1/no-server dbname=kpxml").arg(bare.path()));
    }
    const StartedWindow form = startWindow(choices);
    QVERIFY(!form.window);
    QCOMPARE(messenger.shown.size(), 1);
    QCOMPARE(messenger.shown.first().kind, RecordingMessenger::Kind::Plain);
    QCOMPARE(messenger.shown.first().text, registerConnectionMessage());
    QVERIFY(!form.failure.isEmpty());
    // The counterpart: the window from init(), started the same way but with a register in its
    // folder, did open.
    QVERIFY(m_form);
}

// The required layout: each control's place and size in pixels, its caption and its items. The
// window is not resizable and its users know it by heart, so these figures are the requirement,
// not a record of what the code happens to do.
void MainWindowTest::testLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    // The name serves both as the row's tag in the test output and as the object name to look up.
    // Items left out mean an empty list, which testLayout() compares as strictly as a filled one.
    auto row = [](const char *name, int x, int y, int w, int h, const QString &text,
                  const QStringList &items = {}) {
        QTest::newRow(name) << QString::fromLatin1(name) << QRect(x, y, w, h) << text << items;
    };
    // The four parts are stacked without gaps: 153 + 30 + 404 + 19 = 606, the window height that
    // testWindowFrame() expects. Changing one height moves every part below it.
    row("headerPanel", 0, 0, 984, 153, {});
    row("listCaption", 0, 153, 984, 30, QStringLiteral("销货清单预览"));
    row("salesGrid", 0, 183, 984, 404, {});
    row("statusBar", 0, 587, 984, 19, {});
    row("headerTitle", 448, 9, 84, 17, QStringLiteral("发票基本信息"));
    row("indentSwitch", 895, 15, 81, 13, QStringLiteral("                         _"));
    row("buyerNameCaption", 4, 37, 60, 13, QStringLiteral("购方名称："));
    // No text and no items, because the register created by init() holds no buyers.
    row("buyerNameCombo", 62, 34, 219, 21, {});
    row("bankAccountCaption", 303, 37, 84, 13, QStringLiteral("购方银行帐号："));
    row("bankAccountEdit", 385, 34, 248, 21, {});
    row("reviewerCaption", 650, 37, 48, 13, QStringLiteral("复核人："));
    row("reviewerEdit", 696, 34, 121, 21, {});
    row("codeVersionCaption", 832, 37, 96, 13, QStringLiteral("商品编码版本号："));
    row("codeVersionEdit", 926, 34, 50, 21, QStringLiteral("1"));
    row("taxNumberCaption", 4, 64, 60, 13, QStringLiteral("购方税号："));
    row("taxNumberEdit", 62, 61, 219, 21, {});
    row("addressPhoneCaption", 303, 64, 84, 13, QStringLiteral("购方地址电话："));
    row("addressPhoneEdit", 385, 61, 248, 21, {});
    row("payeeCaption", 650, 64, 48, 13, QStringLiteral("收款人："));
    row("payeeEdit", 696, 61, 121, 21, {});
    row("taxFlagCaption", 832, 64, 60, 13, QStringLiteral("含税标志："));
    // The second entry is the one selected at start. The export tests rely on it: their amounts
    // include the tax and are divided by 1.17 before they meet the limit.
    row("taxFlagCombo", 895, 61, 81, 21, QStringLiteral("含税税率"),
        {QStringLiteral("不含税税率"), QStringLiteral("含税税率"), QStringLiteral("差额税")});
    row("remarksCaption", 4, 92, 57, 13, QStringLiteral("备       注："));
    row("remarksEdit", 62, 88, 219, 21, {});
    row("limitCaption", 303, 92, 104, 13, QStringLiteral("发票限额(不含税)："));
    // Other tests choose a limit by position: index 0 is 10000 and index 2 is 1000000. Reordering
    // the entries changes what those tests check.
    row("limitCombo", 405, 88, 72, 21, QStringLiteral("100000"),
        {QStringLiteral("10000"), QStringLiteral("100000"), QStringLiteral("1000000"),
         QStringLiteral("10000000")});
    row("saveBuyerButton", 4, 115, 89, 33, QStringLiteral("发票信息保存"));
    row("modifyBuyerButton", 99, 115, 87, 32, QStringLiteral("发票信息修改"));
    row("deleteBuyerButton", 192, 115, 89, 32, QStringLiteral("发票信息删除"));
    row("errorCaption", 303, 123, 60, 13, QStringLiteral("错误信息："));
    // Sized to its text, which start-up clears.
    row("errorLine", 369, 123, 0, 13, {});
    // Added for the per-line rate mode, in free space right of the limit.
    row("perLineRatesCheck", 487, 90, 130, 17, QStringLiteral("按每行税率计税"));
    row("importButton", 792, 104, 89, 32, QStringLiteral("Excel文件导入"));
    row("exportButton", 887, 104, 89, 32, QStringLiteral("数据导出"));
}

void MainWindowTest::testLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QStringList, items);

    QWidget *w = m_form->findChild<QWidget *>(name);
    QVERIFY(w);
    // Geometry is relative to the parent. The header panel sits at 0,0, so for its controls the
    // figures are window coordinates as well.
    QCOMPARE(w->geometry(), geometry);
    // The four parts of the window lie on it; every other control lies on the header panel.
    const QStringList parts{QStringLiteral("headerPanel"), QStringLiteral("listCaption"),
                            QStringLiteral("salesGrid"), QStringLiteral("statusBar")};
    const bool inHeader = !parts.contains(name);
    // An empty expected name stands for the window itself, which has no object name.
    QCOMPARE(w->parentWidget()->objectName(), inHeader ? QStringLiteral("headerPanel") : QString());

    // The header panel, the grid and the status bar match none of these casts; for them place and
    // parent are the whole check.
    if (auto *label = qobject_cast<QLabel *>(w)) {
        QCOMPARE(label->text(), text);
    } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
        QCOMPARE(box->text(), text);
        QVERIFY(box->sizeHint().width() <= box->width()); // the caption is not cut
        // It lies in free space: no other control of the header panel overlaps it.
        for (const QWidget *other :
             w->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (other != w)
                QVERIFY2(!other->geometry().intersects(w->geometry()),
                         qPrintable(other->objectName()));
    } else if (auto *button = qobject_cast<QPushButton *>(w)) {
        QCOMPARE(button->text(), text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        QCOMPARE(edit->text(), text);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        QCOMPARE(combo->currentText(), text);
        // Collected in display order, so a swapped pair of entries fails as a missing one does.
        QStringList actual;
        for (int i = 0; i < combo->count(); ++i)
            actual.append(combo->itemText(i));
        QCOMPARE(actual, items);
        // The two lists allow no free text; the buyer name does.
        QCOMPARE(combo->isEditable(), name == u"buyerNameCombo");
    }
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w))
        QCOMPARE(w->palette().color(QPalette::Text), QColor(Qt::blue));
}

void MainWindowTest::testWindowFrame()
{
    QCOMPARE(m_form->size(), QSize(984, 606));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(m_form->minimumSize(), QSize(984, 606));
    QCOMPARE(m_form->maximumSize(), QSize(984, 606));
    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!m_form->windowTitle().isEmpty());
    // Until the user chooses another folder, output goes below the program folder, written with
    // the platform's separators.
    QCOMPARE(m_form->outputRoot(), QDir::toNativeSeparators(m_appDir->path()));
    QCOMPARE(widget<QLabel>("errorLine")->palette().color(QPalette::WindowText), QColor(Qt::red));

    auto *grid = widget<SalesGrid>("salesGrid");
    QCOMPARE(grid->model()->columnCount(), 30);
    QCOMPARE(grid->model()->rowCount(), 499); // list row 0 is the header
    QCOMPARE(grid->columnWidth(0), 68);
    QCOMPARE(grid->rowHeight(0), 20);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// The progress bar is a child of the status bar and has to follow panel 3 whenever the panels
// move, while staying hidden as long as no import runs.
void MainWindowTest::testStatusBarAndProgressPanel()
{
    auto *bar = widget<StatusBar>("statusBar");
    auto *progress = widget<QProgressBar>("progressBar");
    QCOMPARE(bar->panelCount(), 4);
    QCOMPARE(bar->panelWidth(0), 180);
    QCOMPARE(bar->panelWidth(1), 180);
    QCOMPARE(bar->panelWidth(2), 400);
    QCOMPARE(bar->panelText(0),
             u'V' + QLatin1StringView(ProgramVersion) + QStringLiteral("(正式版)  2017-05-13"));
    QVERIFY(!bar->panelText(1).isEmpty());
    QCOMPARE(bar->panelText(2), QString());
    QVERIFY(progress->isHidden());

    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Retried, because the width of the last panel may settle only after the shown window has
    // handled its events.
    QTRY_COMPARE(bar->panelWidth(3), 253);
    QCOMPARE(progress->parentWidget(), bar);
    QCOMPARE(progress->geometry(), QRect(bar->panelRect(3).topLeft(), QSize(253, 17)));
    QVERIFY(progress->isHidden()); // placing it never shows it

    // Placed as the panels are laid out, with no paint in between: a wider panel before it, then
    // a taller bar, move and stretch it at once.
    bar->setPanelWidth(2, 450);
    // The left edge is the sum of the panels before it: 180 + 180 + 450 = 810, where it was 760
    // with the old width of 400. The height is the bar's 19 less 2 at the top.
    QCOMPARE(progress->geometry(), QRect(810, 2, 253, 17));
    bar->resize(bar->width(), 25);
    // 25 - 2 = 23; the position does not change.
    QCOMPARE(progress->geometry(), QRect(810, 2, 253, 23));
    QCOMPARE(bar->panelWidth(3), 253);
    QVERIFY(progress->isHidden());
}

// Follows Qt's focus chain once round from the tax number, which is why that name stands at both
// ends of the expected list.
void MainWindowTest::testTabOrder()
{
    const QStringList expected{
        "taxNumberEdit",     "bankAccountEdit",   "addressPhoneEdit",  "remarksEdit",
        "reviewerEdit",      "payeeEdit",         "codeVersionEdit",   "taxFlagCombo",
        "importButton",      "exportButton",      "buyerNameCombo",    "saveBuyerButton",
        "deleteBuyerButton", "limitCombo",        "perLineRatesCheck", "modifyBuyerButton",
        "outputRootButton",  "outputFormatCombo", "invoiceKindCombo",  "templateButton",
        "salesGrid",         "taxNumberEdit"};
    QStringList actual{QStringLiteral("taxNumberEdit")};
    QWidget *w = widget<QWidget>("taxNumberEdit");
    // The chain is circular and also passes through the window and inner widgets of the controls.
    // The window has no parent, so its empty name must be rejected before the parent's name is
    // read.
    do {
        w = w->nextInFocusChain();
        // The editable combo's line edit is the combo's own focus proxy, not a stop of its own.
        if ((w->focusPolicy() & Qt::TabFocus) && w->objectName().size() > 0
            && (w->parentWidget() == m_form.get()
                || w->parentWidget()->objectName() == u"headerPanel"))
            actual.append(w->objectName());
    } while (w->objectName() != u"taxNumberEdit");
    QCOMPARE(actual, expected);
}

// The cycle is seven clicks long: the sixth switches indentation on, the seventh switches it off
// and restarts the count. Click 11 is therefore the fourth of the second round and shows the same
// text as click 4.
void MainWindowTest::testHiddenSwitchCycle()
{
    // Status text and indentation after each of eleven clicks on the hidden label.
    const QStringList texts{{},
                            {},
                            {},
                            QStringLiteral("已单击4次"),
                            QStringLiteral("已单击5次"),
                            QStringLiteral("XML格式已打开"),
                            {},
                            {},
                            {},
                            {},
                            QStringLiteral("已单击4次")};
    for (int i = 0; i < texts.size(); ++i) {
        click("indentSwitch");
        QCOMPARE(statusText(*m_form), texts[i]);
        // Index 5 is the sixth click, the one state in which exported XML is indented.
        QCOMPARE(m_form->writesIndentedXml(), i == 5);
    }
}

void MainWindowTest::testLimitChangeClearsOnlyTheErrorLine()
{
    // The start limit is 100000 without tax. Row 1 gives 5000 / 1.17 = 4273.50 and passes; row 2
    // gives 200000 / 1.17 = 170940.17 and stops the export.
    fillList(*m_form, {{QStringLiteral("5000"), OldRate}, {QStringLiteral("200000"), OldRate}});
    widget<QComboBox>("buyerNameCombo")->setEditText(QStringLiteral("甲公司"));
    m_messenger.answers = confirmedExport(); // the checks come after the confirmation
    click("exportButton");

    const QString overLimit =
        QStringLiteral("第2行的金额超过发票限额，请更改发票清单或调整发票限额！");
    QCOMPARE(m_messenger.shown.last().title, QStringLiteral("单行金额超限提示"));
    auto *errorLine = widget<QLabel>("errorLine");
    QCOMPARE(errorLine->text(), overLimit);
    // Widened to its whole text, whatever the font: the layout gives it only 48 pixels.
    QVERIFY(errorLine->width() >= errorLine->fontMetrics().horizontalAdvance(overLimit));
    QVERIFY(errorLine->width() > 48);
    auto *grid = widget<SalesGrid>("salesGrid");
    // The point is column, then row, with the header as row 0; y = 2 is the second data row, the
    // one named in the message.
    QCOMPARE(grid->currentCell(), QPoint(5, 2));

    const int shown = static_cast<int>(m_messenger.shown.size());
    // Index 2 is 1000000, which row 2 would pass. The change clears the message without running
    // the export again, so no new box may appear.
    widget<QComboBox>("limitCombo")->setCurrentIndex(2);
    QCOMPARE(errorLine->text(), QString());
    QCOMPARE(grid->currentCell(), QPoint(5, 2));
    QCOMPARE(m_form->invoiceHeader().buyerName, QStringLiteral("甲公司"));
    QCOMPARE(m_messenger.shown.size(), shown);
}

void MainWindowTest::testExportThroughButton_data()
{
    QTest::addColumn<int>("switchClicks");
    QTest::addColumn<bool>("indented");
    QTest::newRow("plain") << 0 << false;
    // Six clicks end in the on state and seven in the off state, as testHiddenSwitchCycle() shows.
    QTest::newRow("indented by the hidden switch") << 6 << true;
    QTest::newRow("switched off again") << 7 << false;
}

void MainWindowTest::testExportThroughButton()
{
    QFETCH(int, switchClicks);
    QFETCH(bool, indented);
    for (int i = 0; i < switchClicks; ++i)
        click("indentSwitch");

    // Three rows of 5000 under the limit 10000: two invoices (rows 1-2, then row 3).
    fillList(*m_form,
             {{QStringLiteral("5000"), OldRate},
              {QStringLiteral("5000"), OldRate},
              {QStringLiteral("5000"), OldRate}});
    // The blanks around the name are deliberate: the output folder checked below carries the
    // trimmed name.
    widget<QComboBox>("buyerNameCombo")->setEditText(QStringLiteral(" 甲公司 "));
    // Index 0 is 10000. Two rows come to 8547.01 without tax and fit; a third would make 12820.51,
    // so it opens a second invoice.
    widget<QComboBox>("limitCombo")->setCurrentIndex(0);
    widget<QLineEdit>("taxNumberEdit")->setText(QStringLiteral("91110000123456789X"));
    m_messenger.answers = manualExport(); // confirmed, manual import
    click("exportButton");

    const QString folder = m_appDir->path() + QStringLiteral("/开票软件手工导入数据/甲公司");
    // The paths come back relative to the folder, hence the join before the file is opened.
    const QStringList files = filesUnder(folder);
    QCOMPARE(files.size(), 2);
    QFile first(folder + u'/' + files.first());
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray xml = first.readAll();
    QVERIFY(xml.contains("91110000123456789X"));
    // Unindented output may still hold a few line breaks; more than four tells the two forms
    // apart.
    QCOMPARE(xml.count('\n') > 4, indented);

    const RecordingMessenger::Shown &summary = m_messenger.shown.last();
    QCOMPARE(summary.title, QStringLiteral("导出提示"));
    QCOMPARE(summary.icon, MessageIcon::None);
    // The summary separates its lines with carriage returns, not newlines. value() yields an empty
    // string for a missing line, so a short text fails the comparison instead of stopping the
    // program.
    const QStringList lines = summary.text.split(u'\r');
    QCOMPARE(lines.value(0), QStringLiteral("导出状态：导出成功！"));
    QCOMPARE(lines.value(1), QStringLiteral("文件存放路径：") + QDir::toNativeSeparators(folder));
    QCOMPARE(lines.value(2), QStringLiteral("文件数量：共计2份"));
    // 2 × 5000 / 1.17 = 8547.00855 and 5000 / 1.17 = 4273.50427, both rounded to five decimals.
    QCOMPARE(lines.value(4), QStringLiteral("第1份发票共2条数据，总金额(不含税)为：8547.00855元"));
    QCOMPARE(lines.value(5), QStringLiteral("第2份发票共1条数据，总金额(不含税)为：4273.50427元"));
}

void MainWindowTest::testMissingBuyerMarksCaptionAndFocus()
{
    m_form->show();
    m_form->activateWindow();
    // A widget can hold the keyboard focus only in the active window, so the last check needs this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // Two blanks count as no name at all.
    widget<QComboBox>("buyerNameCombo")->setEditText(QStringLiteral("  "));
    m_messenger.answers = confirmedExport();
    click("exportButton");

    QCOMPARE(m_messenger.texts().last(), QStringLiteral("购方名称不能为空"));
    QCOMPARE(widget<QLabel>("buyerNameCaption")->palette().color(QPalette::WindowText),
             QColor(Qt::red));
    // Retried, since the focus may arrive only once pending events have been handled.
    QTRY_VERIFY(widget<QComboBox>("buyerNameCombo")->hasFocus());
}

void MainWindowTest::testClosingEndsTheProgram()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    bool timedOut = false;
    // Queued now but run by the event loop below, so the close happens while exec() is running.
    QTimer::singleShot(0, m_form.get(), &QWidget::close);
    QTimer guard; // stops with this test
    guard.setSingleShot(true);
    // If closing does not end the loop, this ends it after five seconds with code 1. The test then
    // fails instead of hanging.
    connect(&guard, &QTimer::timeout, this, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    // Keep a second window open, so that only the main window's own closing can end the loop.
    QWidget other;
    other.show();
    // Code 0 means the loop was ended by the close and not by the guard.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!timedOut);
}

void MainWindowTest::testErrorEscapingHandlerIsShown_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("amount that does not parse")
        << QStringLiteral("12,5元") << QStringLiteral("12,5元");
    // An empty amount is an error, neither zero nor the end of the list; the message quotes it as
    // nothing between the quotation marks.
    QTest::newRow("empty amount") << QString() << QStringLiteral("：“”不是有效的数字");
}

void MainWindowTest::testErrorEscapingHandlerIsShown()
{
    QFETCH(QString, amount);
    QFETCH(QString, fragment);

    // The first row is valid, so the failure comes when part of the list has already been
    // accepted.
    fillList(*m_form, {{QStringLiteral("100"), OldRate}, {amount, OldRate}});
    widget<QComboBox>("buyerNameCombo")->setEditText(QStringLiteral("甲公司"));
    m_messenger.answers = confirmedExport();
    click("exportButton");
    QCOMPARE(m_messenger.shown.last().kind, RecordingMessenger::Kind::Error);
    QVERIFY2(m_messenger.shown.last().text.contains(fragment),
             qPrintable(m_messenger.shown.last().text));
    // Nothing may be written for the valid first row either: not even the output folder exists.
    QVERIFY(!QDir(m_appDir->path() + QStringLiteral("/开票软件手工导入数据")).exists());

    // The window goes on: the next handler runs normally.
    click("indentSwitch");
    click("indentSwitch");
    click("indentSwitch");
    click("indentSwitch");
    // The count reaches four, so each click after the failed export was handled.
    QCOMPARE(statusText(*m_form), QStringLiteral("已单击4次"));

    // An error from below the command (here: the message seam itself) and one that is not ours.
    ThrowingMessenger throwing;
    // `throwing` is declared before the window that points to it, so it outlives that window.
    const StartedWindow started =
        startWindow(WindowStartChoices{m_appDir->path(), &throwing, &m_clock});
    QVERIFY(started.window);
    MainWindow &form = *started.window;
    clickWidget(form, "exportButton");
    // Thrown straight into runHandler() to show that a plain standard exception is reported by its
    // what() text, just as the program's own Error is.
    form.runHandler([] { throw std::runtime_error("bad_alloc"); });
    QCOMPARE(throwing.errors,
             QStringList({QStringLiteral("磁盘已满"), QStringLiteral("bad_alloc")}));
}

// The test class is defined in this source file, so its moc output has to be included here, after
// the class; without it the meta-object code would be missing at link time.
KPXML_WIDGET_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
