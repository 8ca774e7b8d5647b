// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include "export/export_command.h"
#include "model/clock.h"
#include "model/error.h"
#include "ui/clickable_label.h"
#include "ui/program_title.h"
#include "ui/sales_grid.h"
#include "ui/status_bar.h"
#include "ui/widget_messenger.h"
#include "ui/window_export_view.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <exception>

namespace kpxml {

namespace {
constexpr int MessagePanel = 2;
constexpr int ProgressPanel = 3;
} // namespace

TForm1::TForm1(const FormServices &services, QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("增值税发票清单导入工具"));
    setFixedSize(ClientWidth, ClientHeight);
    createControls();
    FormCreate(services);
    connectHandlers();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(const FormServices &services)
{
    m_messenger = services.messenger;
    if (!m_messenger) {
        const QString title = programTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        m_ownMessenger = std::make_unique<WidgetMessenger>(this, title);
        m_messenger = m_ownMessenger.get();
    }
    m_clock = services.clock;
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }

    dXMLDeftSvFlg = false;
    showErrorLine(Label13, {});
    const QString dir = services.appDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                  : services.appDir;
    gAppPath = dir.endsWith(u'/') ? dir : dir + u'/';
    ProgressBar1->hide();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    Edit3->setFocus(Qt::OtherFocusReason);
}

void TForm1::connectHandlers()
{
    connect(Label1, &ClickableLabel::clicked, this, [this] { runHandler([this] { Label1Click(); }); });
    connect(ComboBox3, &QComboBox::currentIndexChanged, this,
            [this] { runHandler([this] { ComboBox3Change(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { runHandler([this] { Button2Click(); }); });
    connect(StatusBar1, &StatusBar::drawPanel, this, &TForm1::StatusBar1DrawPanel);
}

void TForm1::runHandler(const std::function<void()> &handler) noexcept
{
    // Qt does not carry exceptions through its event loop: every handler's error ends here.
    try {
        try {
            handler();
        } catch (const Error &error) {
            m_messenger->errorBox(error.message());
        } catch (const std::exception &error) {
            m_messenger->errorBox(QString::fromUtf8(error.what()));
        } catch (...) {
            m_messenger->errorBox(QStringLiteral("未知错误"));
        }
    } catch (...) {
        // The error box itself failed (out of memory): nothing more can be shown.
    }
}

TInvoiceHeader TForm1::invoiceHeader() const
{
    TInvoiceHeader header;
    header.buyerName = ComboBox2->currentText();
    header.taxNumber = Edit3->text();
    header.bankAccount = Edit4->text();
    header.addressPhone = Edit5->text();
    header.remarks = Edit6->text();
    header.reviewer = Edit7->text();
    header.payee = Edit8->text();
    header.codeVersion = Edit9->text();
    header.taxFlag = ComboBox1->currentIndex();
    header.limitText = ComboBox3->currentText();
    return header;
}

void TForm1::salesListChanged()
{
    StringGrid1->beginListReset();
    StringGrid1->endListReset();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Nothing is kept on exit: the register and the invoice files are written as the commands run.
    event->accept();
    QCoreApplication::quit();
}

void TForm1::Label1Click()
{
    ++gBtn5ClickCount;
    if (gBtn5ClickCount > 3)
        StatusBar1->setPanelText(MessagePanel, QStringLiteral("已单击%1次").arg(gBtn5ClickCount));
    if (gBtn5ClickCount == 6) {
        m_indentedXml = true;
        StatusBar1->setPanelText(MessagePanel, QStringLiteral("XML格式已打开"));
    } else if (gBtn5ClickCount > 6) {
        gBtn5ClickCount = 0;
        StatusBar1->setPanelText(MessagePanel, {});
        m_indentedXml = false;
    }
}

void TForm1::ComboBox3Change()
{
    showErrorLine(Label13, {});
}

void TForm1::Button2Click()
{
    WindowExportView view(Label13, Label2, ComboBox2, StringGrid1);
    ExportSettings settings;
    settings.programDir = gAppPath.chopped(1);
    settings.indented = m_indentedXml;
    runExport(m_salesList, invoiceHeader(), settings, *m_clock, *m_messenger, view, dXMLDeftSvFlg);
}

void TForm1::StatusBar1DrawPanel(StatusBar *bar, int panel, const QRect &rect)
{
    if (panel != ProgressPanel)
        return;
    if (ProgressBar1->parentWidget() != bar) {
        const bool hidden = ProgressBar1->isHidden();
        ProgressBar1->setParent(bar);
        ProgressBar1->setHidden(hidden);
    }
    ProgressBar1->move(rect.topLeft());
    bar->setPanelWidth(panel, ProgressBar1->width());
    ProgressBar1->resize(ProgressBar1->width(), rect.height());
}

} // namespace kpxml
