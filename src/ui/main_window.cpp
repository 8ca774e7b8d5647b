// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include "buyers/buyer_commands.h"
#include "buyers/buyer_database.h"
#include "buyers/register_file.h"
#include "export/export_command.h"
#include "export/export_preview.h"
#include "import/import_command.h"
#include "import/sheet.h"
#include "model/clock.h"
#include "model/error.h"
#include "settings/program_settings.h"
#include "ui/buyer_name_edit.h"
#include "ui/clickable_label.h"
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

TForm1::TForm1(const FormServices &services, QWidget *parent)
    : QWidget(parent)
    , m_database(std::make_unique<TBuyerDatabase>())
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("增值税发票清单导入工具"));
    setFixedSize(ClientWidth, ClientHeight);
    setAcceptDrops(true);
    createControls();
    FormCreate(services);
    connectHandlers();
}

TForm1::~TForm1()
{
    // Hidden while the list is still here: the base class would hide a shown window only after
    // this class's members are gone, and hiding asks the grid's header for the list's captions.
    hide();
}

void TForm1::FormCreate(const FormServices &services)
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

    dXMLDeftSvFlg = false;
    showErrorLine(Label13, {});
    gAppPath = ProgramFolder(services.appDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                       : services.appDir);
    if (services.places) {
        m_places = *services.places;
    } else {
        PlaceFacts portable;
        portable.programFolder = gAppPath.path();
        m_places = decideDataPlaces(portable);
    }
    m_outputRoot = QDir::toNativeSeparators(outputRootOf(m_places, services.chosenOutputRoot));
    showOutputRoot();
    // Set before the handlers are connected: starting so is not a click that writes the setting.
    CheckBox1->setChecked(services.perLineRates);
    m_outputChoice->restore(services.outputFormat, services.einvoice);
    enableXmlControls();

    m_buyerView = std::make_unique<WindowBuyerView>(
        ComboBox2, std::array<QLineEdit *, 5>{Edit3, Edit4, Edit5, Edit7, Edit8}, Label2);
    m_buyerEditor = std::make_unique<BuyerEditor>(*m_buyerView, *m_database, *m_messenger);
    // While a buyer command waits for another clerk's lock the window keeps painting and
    // answering, but takes no clicks or keys: no second command can start inside the first, and
    // closing waits until the command has ended.
    m_database->setWaitHook(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    const RegisterLocation location =
        services.buyerRegister.value_or(RegisterLocation::file(m_places.registerFile));
    // An installed program's first start makes the user's empty register; a portable one never
    // does (the run command or init-db makes it beside the program).
    bool registerMade = false;
    QString makeFailure;
    if (m_places.makeMissingRegister && location.kind == RegisterLocation::Kind::File
        && location.refusal.isEmpty()) {
        try {
            registerMade = createRegisterIfMissing(location.target);
        } catch (const Error &error) {
            makeFailure = error.message(); // opening fails next, with the start-up message
        }
    }
    if (const OpenResult opened = openRegisterAtStartup(*m_database, location, *m_messenger);
        !opened) {
        m_startFailure = makeFailure.isEmpty() ? opened.reason : makeFailure;
        return;
    }
    runHandler([this] { ComboBox2FreshItems(); });
    if (registerMade)
        StatusBar1->setPanelText(MessagePanel,
                                 QStringLiteral("已新建空的购方信息库：%1")
                                     .arg(QDir::toNativeSeparators(location.target)));

    ProgressBar1->hide();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    Edit3->setFocus(Qt::OtherFocusReason);
    m_started = true;
}

void TForm1::connectHandlers()
{
    connect(Label1, &ClickableLabel::clicked, this,
            [this] { runHandler([this] { Label1Click(); }); });
    connect(ComboBox3, &QComboBox::currentIndexChanged, this,
            [this] { runHandler([this] { ComboBox3Change(); }); });
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this] { runHandler([this] { CheckBox1Click(); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { runHandler([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { runHandler([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { runHandler([this] { Button3Click(); }); });
    connect(Button7, &QPushButton::clicked, this,
            [this] { runHandler([this] { Button7Click(); }); });
    connect(Button4, &QPushButton::clicked, this,
            [this] { runHandler([this] { Button4Click(); }); });
    connect(ComboBox2, &QComboBox::activated, this,
            [this] { runHandler([this] { ComboBox2Select(); }); });
    connect(static_cast<BuyerNameEdit *>(ComboBox2->lineEdit()), &BuyerNameEdit::typed, this,
            [this](const QString &text) { runHandler([this, text] { ComboBox2Typed(text); }); });
    connect(StatusBar1, &StatusBar::panelLaidOut, this, &TForm1::StatusBar1DrawPanel);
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
    connect(Label15, &ClickableLabel::clicked, this,
            [this] { runHandler([this] { Label15Click(); }); });
    connect(outputRootButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { outputRootClicked(); }); });
    // The edits take dropped text themselves: a dropped file goes to the window instead.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->installEventFilter(this);
}

void TForm1::runHandler(const std::function<void()> &handler) noexcept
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
    updatePreview();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Nothing is kept on exit: the register and the invoice files are written as the commands run.
    // An import under way only fills the grid, so it is given up rather than waited for.
    if (m_importRunning)
        m_closedDuringImport = true;
    event->accept();
    QCoreApplication::quit();
}

void TForm1::Label1Click()
{
    ++label1ClickCount;
    if (label1ClickCount > 3)
        StatusBar1->setPanelText(MessagePanel, QStringLiteral("已单击%1次").arg(label1ClickCount));
    if (label1ClickCount == 6) {
        m_indentedXml = true;
        StatusBar1->setPanelText(MessagePanel, QStringLiteral("XML格式已打开"));
    } else if (label1ClickCount > 6) {
        label1ClickCount = 0;
        StatusBar1->setPanelText(MessagePanel, {});
        m_indentedXml = false;
    }
}

void TForm1::ComboBox3Change()
{
    showErrorLine(Label13, {});
    updatePreview();
}

TaxMode TForm1::taxMode() const
{
    // The e-invoice workbook takes every line at its own rate, whatever the check box says.
    if (CheckBox1->isChecked() || outputFormat() == OutputFormat::EinvoiceWorkbook)
        return TaxMode::PerLineRates;
    return TaxMode::Factor;
}

void TForm1::CheckBox1Click()
{
    updatePreview();
    // A clerk who needs today's rates needs them every day: the choice is kept for the next start.
    if (!writePerLineRates(m_places.settings, CheckBox1->isChecked()))
        StatusBar1->setPanelText(MessagePanel,
                                 QStringLiteral("无法保存设置文件%1，计税方式只在本次运行中有效")
                                     .arg(kSettingsFileName));
}

void TForm1::Button1Click()
{
    m_closedDuringImport = false;
    const FlagUp running(m_importRunning);
    showErrorLine(Label13, {});
    setCaptionRed(Label2, false);
    StatusBar1->setPanelText(MessagePanel, {});

    const QString path = m_fileDialog->openFileName(
        this, QStringLiteral("xls选择"), QStringLiteral("Excel File(*.xls.xlsx) (*.xls *xlsx)"));
    if (path.isEmpty())
        return;
    // Repaint where the dialog was before the work starts.
    QCoreApplication::processEvents();
    importWorkbook(path);
}

void TForm1::FormDragDrop(const QString &path)
{
    m_closedDuringImport = false;
    const FlagUp running(m_importRunning);
    showErrorLine(Label13, {});
    setCaptionRed(Label2, false);
    StatusBar1->setPanelText(MessagePanel, {});
    importWorkbook(path);
}

void TForm1::importWorkbook(const QString &path)
{
    // The old preview would point at rows the import is replacing.
    StringGrid1->setPreview(nullptr);
    Label15->clear();

    // The summary box comes after the teardown: the cursor and the controls are back by then.
    DeferredMessages summary(*m_messenger);
    {
        const BusyGuard busy(QList<QWidget *>{Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9,
                                              ComboBox1, ComboBox2, ComboBox3, CheckBox1, Button1,
                                              Button2, Button3, Button4, Button7, outputRootButton}
                             + m_outputChoice->inputs());
        WindowImportView view(StatusBar1, MessagePanel, StringGrid1, ProgressBar1,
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
            throw;
        }
        updatePreview();
    }
    summary.showHeld();
}

bool TForm1::takeDrag(QDropEvent *event)
{
    // Ignored while an import runs; anything with files is taken, and refused on the drop if it
    // is not one workbook, so that the user learns why.
    if (m_importRunning || !carriesFiles(*event->mimeData()))
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!takeDrag(event))
        event->ignore();
}

void TForm1::dragMoveEvent(QDragMoveEvent *event)
{
    if (!takeDrag(event))
        event->ignore();
}

void TForm1::dropEvent(QDropEvent *event)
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
                FormDragDrop(path);
        });
    });
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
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

void TForm1::Button2Click()
{
    if (outputFormat() == OutputFormat::EinvoiceWorkbook) {
        exportEinvoiceWorkbook();
        return;
    }
    WindowExportView view(Label13, Label2, ComboBox2, StringGrid1, dXMLDeftSvFlg);
    ExportSettings settings;
    settings.outputRoot = ProgramFolder(m_outputRoot);
    settings.indented = m_indentedXml;
    settings.taxMode = taxMode();
    runExport(m_salesList, invoiceHeader(), settings, *m_clock, *m_messenger, view);
}

void TForm1::Button3Click()
{
    m_buyerEditor->saveNewBuyer();
}

void TForm1::Button7Click()
{
    m_buyerEditor->modifyPickedBuyer();
}

void TForm1::Button4Click()
{
    m_buyerEditor->deleteBuyersOfName();
}

void TForm1::ComboBox2Select()
{
    m_buyerEditor->pickBuyer();
}

void TForm1::ComboBox2FreshItems()
{
    m_buyerEditor->reloadBuyerNames();
}

void TForm1::ComboBox2Typed(const QString &text)
{
    // Typing that ends on a listed name, whether the inline completion filled it in or the user
    // typed it whole, is a pick of that name.
    if (ComboBox2->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        ComboBox2Select();
}

void TForm1::updatePreview()
{
    auto preview = std::make_shared<const ExportPreview>(
        previewExport(m_salesList, invoiceHeader(), taxMode()));
    const bool faults = preview->hasFaults();
    Label15->setText(preview->summaryLine());
    QPalette palette = Label15->palette();
    palette.setColor(QPalette::WindowText,
                     faults ? QColor(Qt::red) : Panel1->palette().color(QPalette::WindowText));
    Label15->setPalette(palette);
    QFont font = Label15->font();
    font.setUnderline(faults);
    Label15->setFont(font);
    Label15->setCursor(faults ? Qt::PointingHandCursor : Qt::ArrowCursor);
    StringGrid1->setPreview(std::move(preview));
}

void TForm1::Label15Click()
{
    const ExportPreview *preview = StringGrid1->listModel()->preview();
    if (!preview || !preview->hasFaults())
        return;
    StringGrid1->showCell(preview->firstFaultColumn(), preview->firstFaultRow());
}

void TForm1::importArguments(const QStringList &arguments)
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
                FormDragDrop(path);
        });
    });
}

void TForm1::showOutputRoot()
{
    outputRootLabel->setToolTip(m_outputRoot);
    outputRootLabel->setText(outputRootLabel->fontMetrics().elidedText(
        m_outputRoot, Qt::ElideMiddle, outputRootLabel->width()));
}

void TForm1::outputRootClicked()
{
    const QString folder =
        m_fileDialog->existingFolder(this, QStringLiteral("选择输出位置"), m_outputRoot);
    if (folder.isEmpty())
        return;
    m_outputRoot = QDir::toNativeSeparators(QDir::cleanPath(folder));
    showOutputRoot();
    StatusBar1->setPanelText(MessagePanel, {});
    if (!writeOutputRoot(m_places.settings, m_outputRoot))
        StatusBar1->setPanelText(MessagePanel,
                                 QStringLiteral("无法保存设置文件%1，输出位置只在本次运行中有效")
                                     .arg(kSettingsFileName));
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
