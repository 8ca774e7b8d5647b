// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include "buyers/buyer_commands.h"
#include "buyers/buyer_register.h"
#include "einvoice/einvoice_preview.h"
#include "export/export_command.h"
#include "export/export_preview.h"
#include "import/import_command.h"
#include "import/sheet.h"
#include "model/clock.h"
#include "model/error.h"
#include "model/program_folder.h"
#include "settings/program_settings.h"
#include "ui/buyer_name_edit.h"
#include "ui/chosen_template.h"
#include "ui/clickable_label.h"
#include "ui/deferred_messages.h"
#include "ui/file_dialog.h"
#include "ui/output_choice.h"
#include "ui/program_title.h"
#include "ui/sales_grid.h"
#include "ui/sales_list_model.h"
#include "ui/status_bar.h"
#include "ui/widget_messenger.h"
#include "ui/window_buyer_view.h"
#include "ui/window_export_view.h"
#include "ui/window_import_view.h"
#include "ui/workbook_drop.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <exception>
#include <memory>
#include <utility>

namespace kpxml {

namespace {
constexpr int MessagePanel = 2;
constexpr int ProgressPanel = 3;

// Set for as long as it lives, whichever way the scope is left.
class FlagUp final
{
public:
    explicit FlagUp(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~FlagUp() { m_flag = false; }
    FlagUp(const FlagUp &) = delete;
    FlagUp &operator=(const FlagUp &) = delete;

private:
    bool &m_flag;
};
} // namespace

MainWindow::MainWindow(MainWindowServices services, QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("增值税发票清单导入工具"));
    setFixedSize(ClientWidth, ClientHeight);
    setAcceptDrops(true);
    createControls();
    start(std::move(services));
    connectHandlers();
}

MainWindow::~MainWindow()
{
    // Hidden while the list is still here: the base class would hide a shown window only after
    // this class's members are gone, and hiding asks the grid's header for the list's captions.
    hide();
}

void MainWindow::start(MainWindowServices services)
{
    m_messenger = services.messenger;
    if (!m_messenger) {
        const QString title =
            programTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        m_ownMessenger = std::make_unique<WidgetMessenger>(this, title);
        m_messenger = m_ownMessenger.get();
    }
    m_clock = services.clock;
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    m_fileDialog = services.fileDialog;
    if (!m_fileDialog) {
        m_ownFileDialog = std::make_unique<QtFileDialog>();
        m_fileDialog = m_ownFileDialog.get();
    }

    showErrorLine(m_errorLine, {});
    m_places = std::move(services.places);
    m_outputRoot = std::move(services.outputRoot);
    showOutputRoot();
    // Set before the handlers are connected: starting so is not a click that writes the setting.
    m_perLineRatesCheck->setChecked(services.perLineRates);
    m_outputChoice->restore(services.outputFormat, services.einvoice);
    enableXmlControls();

    m_register = std::move(services.buyerRegister);
    m_buyerView =
        std::make_unique<WindowBuyerView>(m_buyerNameCombo,
                                          BuyerDetailEdits{.taxNumber = m_taxNumberEdit,
                                                           .bankAccount = m_bankAccountEdit,
                                                           .addressPhone = m_addressPhoneEdit,
                                                           .reviewer = m_reviewerEdit,
                                                           .payee = m_payeeEdit},
                                          m_buyerNameCaption);
    m_buyerEditor = std::make_unique<BuyerEditor>(*m_buyerView, *m_register, *m_messenger);
    runHandler([this] { reloadBuyerNames(); });
    m_startNotice = std::move(services.startNotice);
    if (!m_startNotice.isEmpty())
        m_statusBar->setPanelText(MessagePanel, m_startNotice);
    loadKeptTemplate();

    m_progressBar->hide();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_taxNumberEdit->setFocus(Qt::OtherFocusReason);
}

void MainWindow::connectHandlers()
{
    connect(m_indentSwitch, &ClickableLabel::clicked, this,
            [this] { runHandler([this] { indentSwitchClicked(); }); });
    connect(m_limitCombo, &QComboBox::currentIndexChanged, this,
            [this] { runHandler([this] { limitChanged(); }); });
    connect(m_perLineRatesCheck, &QCheckBox::toggled, this,
            [this] { runHandler([this] { perLineRatesToggled(); }); });
    connect(m_importButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { importClicked(); }); });
    connect(m_exportButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { exportClicked(); }); });
    connect(m_saveBuyerButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { saveBuyerClicked(); }); });
    connect(m_modifyBuyerButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { modifyBuyerClicked(); }); });
    connect(m_deleteBuyerButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { deleteBuyerClicked(); }); });
    connect(m_buyerNameCombo, &QComboBox::activated, this,
            [this] { runHandler([this] { buyerPicked(); }); });
    connect(static_cast<BuyerNameEdit *>(m_buyerNameCombo->lineEdit()), &BuyerNameEdit::typed, this,
            [this](const QString &text) { runHandler([this, text] { buyerNameTyped(text); }); });
    connect(m_statusBar, &StatusBar::panelLaidOut, this, &MainWindow::placeProgressBar);
    connect(m_outputChoice, &OutputChoice::formatChanged, this, [this] {
        runHandler([this] {
            outputFormatChanged();
            storeOutputFormat();
        });
    });
    connect(m_outputChoice, &OutputChoice::einvoiceChoicesChanged, this,
            [this] { runHandler([this] { einvoiceChoicesChanged(); }); });
    connect(m_outputChoice->templateButton(), &QPushButton::clicked, this,
            [this] { runHandler([this] { templateButtonClicked(); }); });
    connect(m_previewLine, &ClickableLabel::clicked, this,
            [this] { runHandler([this] { previewLineClicked(); }); });
    connect(m_outputRootButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { outputRootClicked(); }); });
    // The e-invoice export checks the buyer's fields and 备注 against the template: the preview
    // follows the clerk's typing.
    for (QLineEdit *edit : {m_taxNumberEdit, m_bankAccountEdit, m_addressPhoneEdit, m_remarksEdit,
                            m_reviewerEdit, m_payeeEdit})
        connect(edit, &QLineEdit::textChanged, this,
                [this] { runHandler([this] { updateEinvoiceRefusal(); }); });
    connect(m_buyerNameCombo, &QComboBox::editTextChanged, this,
            [this] { runHandler([this] { updateEinvoiceRefusal(); }); });
    // The edits take dropped text themselves: a dropped file goes to the window instead.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->installEventFilter(this);
}

void MainWindow::runHandler(const std::function<void()> &handler) noexcept
{
    // Qt does not carry exceptions through its event loop: every handler's error ends here.
    try {
        try {
            handler();
        } catch (const Error &error) {
            m_messenger->diagnostic(error.details());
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

InvoiceHeader MainWindow::invoiceHeader() const
{
    InvoiceHeader header;
    header.buyerName = m_buyerNameCombo->currentText();
    header.buyer = m_buyerView->buyerDetails();
    header.remarks = m_remarksEdit->text();
    header.codeVersion = m_codeVersionEdit->text();
    header.taxFlag = m_taxFlagCombo->currentIndex();
    header.limitText = m_limitCombo->currentText();
    return header.trimmed();
}

void MainWindow::salesListChanged()
{
    m_salesGrid->beginListReset();
    m_salesGrid->endListReset();
    updatePreview();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Nothing is kept on exit: the register and the invoice files are written as the commands run.
    // An import under way only fills the grid, so it is given up rather than waited for.
    if (m_importRunning)
        m_closedDuringImport = true;
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::indentSwitchClicked()
{
    ++m_indentSwitchClicks;
    if (m_indentSwitchClicks > 3)
        m_statusBar->setPanelText(MessagePanel,
                                  QStringLiteral("已单击%1次").arg(m_indentSwitchClicks));
    if (m_indentSwitchClicks == 6) {
        m_indentedXml = true;
        m_statusBar->setPanelText(MessagePanel, QStringLiteral("XML格式已打开"));
    } else if (m_indentSwitchClicks > 6) {
        m_indentSwitchClicks = 0;
        m_statusBar->setPanelText(MessagePanel, {});
        m_indentedXml = false;
    }
}

void MainWindow::limitChanged()
{
    showErrorLine(m_errorLine, {});
    updatePreview();
}

TaxMode MainWindow::taxMode() const
{
    // The e-invoice workbook takes every line at its own rate, whatever the check box says.
    if (m_perLineRatesCheck->isChecked() || outputFormat() == OutputFormat::EinvoiceWorkbook)
        return TaxMode::PerLineRates;
    return TaxMode::Factor;
}

void MainWindow::perLineRatesToggled()
{
    updatePreview();
    // A clerk who needs today's rates needs them every day: the choice is kept for the next start.
    if (!writePerLineRates(m_places.settings, m_perLineRatesCheck->isChecked()))
        m_statusBar->setPanelText(
            MessagePanel,
            QStringLiteral("无法保存设置文件%1，计税方式只在本次运行中有效").arg(SettingsFileName));
}

void MainWindow::beginImport()
{
    m_closedDuringImport = false;
    showErrorLine(m_errorLine, {});
    setCaptionRed(m_buyerNameCaption, false);
    m_statusBar->setPanelText(MessagePanel, {});
}

void MainWindow::importClicked()
{
    const FlagUp running(m_importRunning);
    beginImport();

    const QString path = m_fileDialog->openFileName(
        this, QStringLiteral("xls选择"), QStringLiteral("Excel File(*.xls.xlsx) (*.xls *xlsx)"));
    if (path.isEmpty())
        return;
    // Repaint where the dialog was before the work starts.
    QCoreApplication::processEvents();
    importWorkbook(path);
}

void MainWindow::importDropped(const QString &path)
{
    const FlagUp running(m_importRunning);
    const QString notice = takeStartNotice();
    beginImport();
    importWorkbook(path, notice);
}

void MainWindow::importWorkbook(const QString &path, const QString &notice)
{
    // The old preview would point at rows the import is replacing.
    m_einvoiceLines.reset();
    m_salesGrid->setPreview(nullptr);
    m_previewLine->clear();
    m_previewLine->setToolTip(QString());

    // The summary box comes after the teardown: the cursor and the controls are back by then.
    DeferredMessages summary(*m_messenger);
    {
        const BusyGuard busy(
            QList<QWidget *>{m_taxNumberEdit, m_bankAccountEdit, m_addressPhoneEdit, m_remarksEdit,
                             m_reviewerEdit, m_payeeEdit, m_codeVersionEdit, m_taxFlagCombo,
                             m_buyerNameCombo, m_limitCombo, m_perLineRatesCheck, m_importButton,
                             m_exportButton, m_saveBuyerButton, m_deleteBuyerButton,
                             m_modifyBuyerButton, m_outputRootButton}
            + m_outputChoice->inputs());
        WindowImportView view(m_statusBar, MessagePanel, m_salesGrid, m_progressBar,
                              m_closedDuringImport);
        try {
            runImport(path, m_salesList, view, &summary, taxMode());
        } catch (const ImportCancelled &) {
            // The window is closing: no summary, no error. A copy stopped half-way leaves what
            // it copied, as a failed one does.
            updatePreview();
            return;
        } catch (...) {
            // A stopped import leaves what it copied, and an export would read that.
            updatePreview();
            if (!notice.isEmpty())
                m_statusBar->setPanelText(MessagePanel, notice);
            throw;
        }
        updatePreview();
    }
    if (!notice.isEmpty() && !summary.appendToLastHeld(notice))
        m_statusBar->setPanelText(MessagePanel, notice);
    summary.showHeld();
}

QString MainWindow::takeStartNotice()
{
    // The import's status text replaces the first start's notice, which a start with a workbook
    // (the file manager's "open with") or an early drop would wipe out before the clerk could
    // read it: while the notice is still shown, it goes into the import's box instead, or back
    // into the status bar when the import shows none.
    const QString notice = std::exchange(m_startNotice, {});
    return m_statusBar->panelText(MessagePanel) == notice ? notice : QString();
}

bool MainWindow::takeDrag(QDropEvent *event)
{
    // Ignored while an import runs; anything with files is taken, and refused on the drop if it
    // is not one workbook, so that the user learns why.
    if (m_importRunning || !carriesFiles(*event->mimeData()))
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!takeDrag(event))
        event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (!takeDrag(event))
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    if (!takeDrag(event)) {
        event->ignore();
        return;
    }
    const QString path = droppedWorkbook(*event->mimeData());
    // The file manager waits for the drop to end: the import (or the box that refuses) starts
    // once it has, and no second drop starts one before.
    m_importRunning = true;
    QTimer::singleShot(0, this, [this, path] {
        m_importRunning = false;
        runHandler([this, path] {
            if (path.isEmpty())
                m_messenger->messageBox(notOneWorkbookMessage(), QStringLiteral("导入提示"),
                                        MessageIcon::Warning, MessageButtons::Ok);
            else
                importDropped(path);
        });
    });
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!carriesFiles(*drop->mimeData()))
            break;
        if (event->type() == QEvent::Drop)
            dropEvent(drop);
        else if (!takeDrag(drop))
            drop->ignore();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::exportClicked()
{
    if (outputFormat() == OutputFormat::EinvoiceWorkbook) {
        exportEinvoiceWorkbook();
        return;
    }
    WindowExportView view(m_errorLine, m_buyerNameCaption, m_buyerNameCombo, m_salesGrid);
    ExportSettings settings;
    settings.outputRoot = ProgramFolder(m_outputRoot);
    settings.indented = m_indentedXml;
    settings.taxMode = taxMode();
    runExport(m_salesList, invoiceHeader(), settings, *m_clock, *m_messenger, view);
}

void MainWindow::saveBuyerClicked()
{
    m_buyerEditor->saveNewBuyer();
}

void MainWindow::modifyBuyerClicked()
{
    m_buyerEditor->modifyPickedBuyer();
}

void MainWindow::deleteBuyerClicked()
{
    m_buyerEditor->deleteBuyersOfName();
}

void MainWindow::buyerPicked()
{
    m_buyerEditor->pickBuyer();
}

void MainWindow::reloadBuyerNames()
{
    m_buyerEditor->reloadBuyerNames();
}

void MainWindow::buyerNameTyped(const QString &text)
{
    // Typing that ends on a listed name, whether the inline completion filled it in or the user
    // typed it whole, is a pick of that name.
    if (m_buyerNameCombo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        buyerPicked();
}

void MainWindow::updatePreview()
{
    // The e-invoice workbook's preview checks every line as its export will, against the chosen
    // template when there is one that can be used.
    if (outputFormat() != OutputFormat::EinvoiceWorkbook) {
        m_einvoiceLines.reset();
        showPreview(std::make_shared<const ExportPreview>(
            previewExport(m_salesList, invoiceHeader(), taxMode())));
        return;
    }
    static const einvoice::Layout NoTemplate;
    m_einvoiceLines = std::make_unique<ExportPreview>(einvoice::previewEinvoiceLines(
        m_salesList, invoiceHeader(), m_chosenTemplate ? m_chosenTemplate->layout : NoTemplate));
    updateEinvoiceRefusal();
}

void MainWindow::updateEinvoiceRefusal()
{
    if (!m_einvoiceLines || outputFormat() != OutputFormat::EinvoiceWorkbook)
        return;
    static const einvoice::Layout NoTemplate;
    showPreview(std::make_shared<const ExportPreview>(einvoice::withInvoiceRefusal(
        *m_einvoiceLines, invoiceHeader(), m_outputChoice->invoiceKind(),
        m_chosenTemplate ? m_chosenTemplate->layout : NoTemplate, templateRefusal())));
}

QString MainWindow::templateRefusal() const
{
    // The export reads the template again and refuses it with the message it gave at the start;
    // a template that is gone makes the export ask for another one instead (main_window_output).
    const QString path = m_outputChoice->templatePath();
    if (m_templateProblem.isEmpty() || path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    return m_templateProblem;
}

void MainWindow::showPreview(std::shared_ptr<const ExportPreview> preview)
{
    const bool faults = preview->hasFaults();
    // A refusal that no cell shows is said in the line itself, in full in its tooltip when the
    // line is too narrow for it.
    const QString summary = preview->summaryLine();
    const QString shown =
        m_previewLine->fontMetrics().elidedText(summary, Qt::ElideRight, m_previewLine->width());
    m_previewLine->setText(shown);
    m_previewLine->setToolTip(!preview->refusal().isEmpty() ? preview->refusal()
                                  : shown != summary        ? summary
                                                            : QString());
    QPalette palette = m_previewLine->palette();
    palette.setColor(QPalette::WindowText,
                     preview->blocksExport()
                         ? QColor(Qt::red)
                         : m_headerPanel->palette().color(QPalette::WindowText));
    m_previewLine->setPalette(palette);
    QFont font = m_previewLine->font();
    font.setUnderline(faults);
    m_previewLine->setFont(font);
    m_previewLine->setCursor(faults ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_salesGrid->setPreview(std::move(preview));
}

void MainWindow::previewLineClicked()
{
    const ExportPreview *preview = m_salesGrid->listModel()->preview();
    if (!preview || !preview->hasFaults())
        return;
    m_salesGrid->showCell(preview->firstFaultColumn(), preview->firstFaultRow());
}

void MainWindow::importArguments(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return;
    const QString path = workbookArgument(arguments);
    // Queued, so that the window is on screen first and the import shows its progress there; no
    // drop or click starts another import before it.
    m_importRunning = true;
    QTimer::singleShot(0, this, [this, path] {
        m_importRunning = false;
        runHandler([this, path] {
            if (path.isEmpty())
                m_messenger->messageBox(notOneWorkbookMessage(), QStringLiteral("导入提示"),
                                        MessageIcon::Warning, MessageButtons::Ok);
            else
                importDropped(path);
        });
    });
}

void MainWindow::showOutputRoot()
{
    m_outputRootLabel->setToolTip(m_outputRoot);
    m_outputRootLabel->setText(m_outputRootLabel->fontMetrics().elidedText(
        m_outputRoot, Qt::ElideMiddle, m_outputRootLabel->width()));
}

void MainWindow::outputRootClicked()
{
    const QString folder =
        m_fileDialog->existingFolder(this, QStringLiteral("选择输出位置"), m_outputRoot);
    if (folder.isEmpty())
        return;
    m_outputRoot = QDir::toNativeSeparators(QDir::cleanPath(folder));
    showOutputRoot();
    m_statusBar->setPanelText(MessagePanel, {});
    if (!writeOutputRoot(m_places.settings, m_outputRoot))
        m_statusBar->setPanelText(
            MessagePanel,
            QStringLiteral("无法保存设置文件%1，输出位置只在本次运行中有效").arg(SettingsFileName));
}

void MainWindow::placeProgressBar(StatusBar *bar, int panel, const QRect &rect)
{
    if (panel != ProgressPanel)
        return;
    if (m_progressBar->parentWidget() != bar) {
        const bool hidden = m_progressBar->isHidden();
        m_progressBar->setParent(bar);
        m_progressBar->setHidden(hidden);
    }
    m_progressBar->move(rect.topLeft());
    bar->setPanelWidth(panel, m_progressBar->width());
    m_progressBar->resize(m_progressBar->width(), rect.height());
}

} // namespace kpxml
