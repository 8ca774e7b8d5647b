// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The import as the user runs it: through the button, the file dialog and the grid.
#include "model/error.h"
#include "ui/sales_grid.h"
#include "ui/window_import_view.h"
#include "widget_test_main.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace kpxml;
using namespace kpxml::test;

namespace {

#ifdef Q_OS_WIN
// A workbook served slowly needs a FIFO the reader opens by its path, which Windows does not have.
constexpr char NoFifo[] = "Windows has no FIFO to serve a workbook through while it is read";
#else
// Serves a workbook through a named pipe from a timer of the window: the read can end only if
// the window handles its events while the workbook is being read. `atOpen` runs once the reader
// has opened the pipe, before the workbook is written into it.
class PipeFeeder
{
public:
    PipeFeeder(const QString &pipe, const char *workbook, std::function<void()> atOpen)
        : m_pipe(QFile::encodeName(pipe))
    {
        if (mkfifo(m_pipe.constData(), 0600) != 0)
            qFatal("no named pipe");
        QFile source(importFixture(workbook));
        if (!source.open(QIODevice::ReadOnly))
            qFatal("no fixture");
        m_bytes = source.readAll();
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this, atOpen] {
            if (m_fed)
                return;
            // Not blocking: until the reader has opened its end there is nobody to write to.
            const int fd = ::open(m_pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                return;
            m_fed = true;
            atOpen();
            ::fcntl(fd, F_SETFL, 0);
            for (qsizetype done = 0; done < m_bytes.size();) {
                const ssize_t n =
                    ::write(fd, m_bytes.constData() + done, std::size_t(m_bytes.size() - done));
                if (n <= 0)
                    break;
                done += n;
            }
            ::close(fd);
        });
        m_timer.start();
    }
    bool fed() const { return m_fed; }

private:
    QByteArray m_pipe;
    QByteArray m_bytes;
    QTimer m_timer;
    bool m_fed = false;
};
#endif

} // namespace

class ImportButtonTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_w = std::make_unique<WindowFixture>(); }
    void cleanup() { m_w.reset(); }

    void testImportFillsGridAndShowsSummary();
    void testSummaryComesAfterTheBusyState();
    void testBusyGuardRestoresWhateverHappens();
    void testCancelOnlyResetsTheMarks();
    void testFailedImportShowsErrorAndRestoresWindow();
    void testColumnWidthsSurviveNarrowerImport();
    void testWindowAnswersWhileTheWorkbookIsRead();
    void testClosingTheWindowGivesTheReadUp();

private:
    std::unique_ptr<WindowFixture> m_w;
};

void ImportButtonTest::testImportFillsGridAndShowsSummary()
{
    m_w->fileDialog.answer = importFixture("amounts_xw.xlsx");
    m_w->click("importButton");

    QCOMPARE(m_w->fileDialog.titles, QStringList{QStringLiteral("xls选择")});
    QCOMPARE(m_w->fileDialog.filters,
             QStringList{QStringLiteral("Excel File(*.xls.xlsx) (*.xls *xlsx)")});

    auto *grid = m_w->widget<SalesGrid>("salesGrid");
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->columnCount(), 13);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("名称"));
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("乙"));
    // 13 columns: the import's widths.
    QCOMPARE(grid->columnWidth(0), 113);
    QCOMPARE(grid->columnWidth(12), 46);

    QCOMPARE(m_w->statusText(),
             QStringLiteral("已导入2行，总金额1000.000(不含税)/1170.000(含税)元"));
    QCOMPARE(m_w->messenger.shown.size(), 1);
    QCOMPARE(m_w->messenger.shown.first().title, QStringLiteral("导入提示"));
    QVERIFY(m_w->widget<QProgressBar>("progressBar")->isHidden());
    QVERIFY(!QApplication::overrideCursor());
}

void ImportButtonTest::testSummaryComesAfterTheBusyState()
{
    // Looks at the window at the moment the summary box is shown.
    class SamplingMessenger final : public Messenger
    {
    public:
        QWidget *form = nullptr;
        QStringList titles;
        bool controlsEnabled = false;
        bool busyCursor = true;
        Answer messageBox(const QString &, const QString &title, MessageIcon,
                          MessageButtons) override
        {
            titles.append(title);
            controlsEnabled = widgetNamed<QWidget>(*form, "exportButton")->isEnabled()
                && widgetNamed<QWidget>(*form, "taxNumberEdit")->isEnabled();
            busyCursor = QApplication::overrideCursor() != nullptr;
            return Answer::Ok;
        }
        void plainMessage(const QString &) override { }
        void errorBox(const QString &) override { }
    };

    SamplingMessenger sampler;
    ScriptedFileDialog dialog;
    dialog.answer = importFixture("amounts_xw.xlsx");
    const StartedWindow started =
        startWindow(WindowStartChoices{m_w->dir.path(), &sampler, &m_w->clock, &dialog});
    QVERIFY(started.window);
    MainWindow &form = *started.window;
    sampler.form = &form;
    clickWidget(form, "importButton");
    QCOMPARE(sampler.titles, QStringList{QStringLiteral("导入提示")});
    QVERIFY(sampler.controlsEnabled);
    QVERIFY(!sampler.busyCursor);
}

void ImportButtonTest::testBusyGuardRestoresWhateverHappens()
{
    auto *button = m_w->widget<QPushButton>("exportButton");
    auto *field = m_w->widget<QComboBox>("buyerNameCombo");
    auto *alreadyOff = m_w->widget<QPushButton>("modifyBuyerButton");
    alreadyOff->setEnabled(false);
    try {
        const BusyGuard busy({button, field, alreadyOff});
        QVERIFY(!button->isEnabled());
        QVERIFY(!field->isEnabled());
        QVERIFY(QApplication::overrideCursor());
        throw Error(QStringLiteral("导入中断"));
    } catch (const Error &) {
    }
    QVERIFY(button->isEnabled());
    QVERIFY(field->isEnabled());
    QVERIFY(!alreadyOff->isEnabled()); // it was off before and stays off
    QVERIFY(!QApplication::overrideCursor());
}

void ImportButtonTest::testCancelOnlyResetsTheMarks()
{
    // An export that failed its buyer check leaves the caption red and the error line empty;
    // an over-limit one writes the error line. Set both marks, then cancel an import.
    auto *errorLine = m_w->widget<QLabel>("errorLine");
    auto *caption = m_w->widget<QLabel>("buyerNameCaption");
    errorLine->setText(QStringLiteral("第1行的金额超过发票限额"));
    QPalette red = caption->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    caption->setPalette(red);
    m_w->widget<StatusBar>("statusBar")->setPanelText(2, QStringLiteral("已单击4次"));
    m_w->fileDialog.answer.clear();

    m_w->click("importButton");
    QCOMPARE(errorLine->text(), QString());
    QCOMPARE(caption->palette().color(QPalette::WindowText),
             m_w->widget<QWidget>("headerPanel")->palette().color(QPalette::WindowText));
    QCOMPARE(m_w->statusText(), QString());
    QCOMPARE(m_w->widget<SalesGrid>("salesGrid")->model()->rowCount(), 499);
    QVERIFY(m_w->messenger.shown.isEmpty());
}

void ImportButtonTest::testFailedImportShowsErrorAndRestoresWindow()
{
    m_w->fileDialog.answer = importFixture("bad_amount_xw.xlsx");
    m_w->click("importButton");

    QCOMPARE(m_w->messenger.shown.size(), 1);
    QCOMPARE(m_w->messenger.shown.first().kind, RecordingMessenger::Kind::Error);
    QVERIFY2(m_w->messenger.shown.first().text.contains(QStringLiteral("12元")),
             qPrintable(m_w->messenger.shown.first().text));
    QCOMPARE(m_w->statusText(), QStringLiteral("正在导入第3行"));
    QVERIFY(m_w->widget<QProgressBar>("progressBar")->isHidden());
    QVERIFY(!QApplication::overrideCursor());
    for (const char *name : {"importButton", "exportButton", "saveBuyerButton", "buyerNameCombo",
                             "taxNumberEdit", "limitCombo"})
        QVERIFY2(m_w->widget<QWidget>(name)->isEnabled(), name);

    // A missing file: the error names it, the grid is unchanged.
    const int rowsBefore = m_w->widget<SalesGrid>("salesGrid")->model()->rowCount();
    m_w->fileDialog.answer = m_w->dir.path() + QStringLiteral("/没有这个文件.xlsx");
    m_w->click("importButton");
    QCOMPARE(m_w->messenger.shown.last().kind, RecordingMessenger::Kind::Error);
    QVERIFY(m_w->messenger.shown.last().text.contains(QStringLiteral("没有这个文件.xlsx")));
    QVERIFY(m_w->widget<QProgressBar>("progressBar")->isHidden());
    QCOMPARE(m_w->widget<SalesGrid>("salesGrid")->model()->rowCount(), rowsBefore);
}

void ImportButtonTest::testColumnWidthsSurviveNarrowerImport()
{
    auto *grid = m_w->widget<SalesGrid>("salesGrid");
    m_w->fileDialog.answer = importFixture("cols20_xw.xlsx");
    m_w->click("importButton");
    QCOMPARE(grid->model()->columnCount(), 20);
    grid->setColumnWidth(15, 30); // the user drags a column narrower
    QCOMPARE(grid->columnWidth(13), 68);

    // 12 columns: the import sets no width, so every remaining column keeps its own.
    m_w->fileDialog.answer = importFixture("cols12_xw.xlsx");
    m_w->click("importButton");
    QCOMPARE(grid->model()->columnCount(), 12);
    QCOMPARE(grid->columnWidth(0), 113);
    QCOMPARE(grid->columnWidth(11), 80);
}

void ImportButtonTest::testWindowAnswersWhileTheWorkbookIsRead()
{
#ifdef Q_OS_WIN
    QSKIP(NoFifo);
#else
    // At the moment the reader opens the workbook the window must show the bar, hold the
    // commands and still show the earlier grid.
    auto *grid = m_w->widget<SalesGrid>("salesGrid");
    auto *bar = m_w->widget<QProgressBar>("progressBar");
    bool barShown = false, commandsHeld = false, gridUntouched = false;
    const QString pipe = m_w->dir.path() + QStringLiteral("/管道.xlsx");
    const PipeFeeder feeder(pipe, "amounts_xw.xlsx", [&] {
        barShown = !bar->isHidden();
        commandsHeld = !m_w->widget<QWidget>("importButton")->isEnabled()
            && !m_w->widget<QWidget>("exportButton")->isEnabled();
        gridUntouched = grid->model()->rowCount() == 499;
    });
    m_w->fileDialog.answer = pipe;
    m_w->click("importButton");

    QVERIFY(feeder.fed());
    QVERIFY(barShown);
    QVERIFY(commandsHeld);
    QVERIFY(gridUntouched);
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(m_w->statusText(),
             QStringLiteral("已导入2行，总金额1000.000(不含税)/1170.000(含税)元"));
    QVERIFY(bar->isHidden());
    QVERIFY(m_w->widget<QWidget>("importButton")->isEnabled());
#endif
}

void ImportButtonTest::testClosingTheWindowGivesTheReadUp()
{
#ifdef Q_OS_WIN
    QSKIP(NoFifo);
#else
    // The user closes the window while the workbook is read: the import ends there, with no
    // summary and no error, the earlier grid unchanged and the window's state restored (the
    // click returns only once the reading thread has ended).
    auto *grid = m_w->widget<SalesGrid>("salesGrid");
    const QString pipe = m_w->dir.path() + QStringLiteral("/管道.xlsx");
    const PipeFeeder feeder(pipe, "amounts_xw.xlsx", [&] { m_w->form->close(); });
    m_w->fileDialog.answer = pipe;
    m_w->click("importButton");

    QVERIFY(feeder.fed());
    QVERIFY(m_w->messenger.shown.isEmpty());
    QCOMPARE(grid->model()->rowCount(), 499);
    QCOMPARE(m_w->statusText(), QString());
    QVERIFY(m_w->widget<QProgressBar>("progressBar")->isHidden());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(m_w->widget<QWidget>("importButton")->isEnabled());

    // Shown again, the window imports as before.
    m_w->form->show();
    m_w->fileDialog.answer = importFixture("amounts_xw.xlsx");
    m_w->click("importButton");
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(m_w->messenger.shown.size(), 1);
#endif
}

KPXML_WIDGET_TEST_MAIN(ImportButtonTest)
#include "import_button_test.moc"
