// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/export_mode.h"
#include "model/invoice_header.h"
#include "model/sales_list.h"
#include "model/tax_rate.h"
#include "settings/data_places.h"
#include "settings/program_settings.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kpxml {

class BuyerEditor;
struct ChosenTemplate;
class ClickableLabel;
class Clock;
class ExportPreview;
class FileDialog;
class Messenger;
class OutputChoice;
class SalesGrid;
class StatusBar;
class BuyerRegister;
class WindowBuyerView;

// What the window works with besides its widgets, decided before it is built (app/window_start.h).
// Left empty, the messenger, the clock and the file dialog are real message boxes, the system
// clock and the system's file dialog; tests pass their own.
struct MainWindowServices
{
    Messenger *messenger = nullptr;   // not owned
    const Clock *clock = nullptr;     // not owned
    FileDialog *fileDialog = nullptr; // not owned
    // The buyer register, open.
    std::unique_ptr<BuyerRegister> buyerRegister;
    // Where the settings, the register and the output live (data_places.h).
    DataPlaces places;
    // The folder every export makes its output folders in, as shown.
    QString outputRoot;
    // The rate mode kpxml.ini keeps: the check box "按每行税率计税" starts so.
    bool perLineRates = false;
    // What the export button writes, and the e-invoice workbook's choices, as kpxml.ini keeps them.
    OutputFormat outputFormat = OutputFormat::InvoiceXml;
    EinvoiceChoices einvoice{};
    // The first start's word in the status bar (where the register was made), or empty.
    QString startNotice;
};

// The main window: the invoice header fields, the sales list grid, the command buttons, the red
// error line and the status bar with its progress bar. After every import and every change of the
// limit or the rate mode (for the e-invoice workbook also of the invoice kind, the template and
// the buyer's fields) it shows in the grid what an export would do (the preview line sums it up),
// and it imports a workbook dropped onto it. Handlers are named after their control
// and event; every one runs inside runHandler, which turns an escaping error into the error box.
class MainWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    static constexpr int ClientWidth = 984;
    static constexpr int ClientHeight = 606;

    explicit MainWindow(MainWindowServices services, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The header fields as they stand now.
    InvoiceHeader invoiceHeader() const;
    // The list the grid shows. Call salesListChanged() after changing it outside the import.
    SalesList &salesList() { return m_salesList; }
    void salesListChanged();

    bool writesIndentedXml() const { return m_indentedXml; }
    // The mode the next import, preview and export use: the check box "按每行税率计税" for the
    // XML files, each line's own rate for the e-invoice workbook.
    TaxMode taxMode() const;
    // The folder every export makes its output folders in.
    const QString &outputRoot() const { return m_outputRoot; }

    // `kpxml FILE`: once the window runs, the file is imported as if picked with the import
    // button; anything but one workbook gets the message a drop of it gets.
    void importArguments(const QStringList &arguments);
    // What the export button writes: the choice "输出格式" on the header's top row.
    OutputFormat outputFormat() const;

    // Runs one handler; an error escaping it is shown in the error box and the window goes on.
    void runHandler(const std::function<void()> &handler) noexcept;

protected:
    void closeEvent(QCloseEvent *event) override; // FormClose
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start(MainWindowServices services);
    void createControls();
    void connectHandlers();

    void indentSwitchClicked();
    void limitChanged();
    void perLineRatesToggled();
    void importClicked();
    // What the import button and a drop both do first: the last run's marks and messages go.
    void beginImport();
    // The notice, when given, ends the import's box (see takeStartNotice).
    void importWorkbook(const QString &path, const QString &notice = {});
    void importDropped(const QString &path); // a workbook dropped onto the window
    QString takeStartNotice();
    bool takeDrag(QDropEvent *event);
    void exportClicked();
    // The e-invoice workbook's side of the window (main_window_output.cpp).
    void exportEinvoiceWorkbook();
    void outputFormatChanged();
    void enableXmlControls(); // those that only the XML files use, while the XML is chosen
    void storeOutputFormat();
    void einvoiceChoicesChanged();
    void templateButtonClicked();
    // Asks for the platform's template and keeps it when it can be used; false when the clerk
    // cancels or the file is refused (the clerk has been told why).
    bool pickTemplate();
    // Reads the template kpxml.ini keeps for the preview's checks; a status-bar line says when
    // it can no longer be used (the export then says so in its box).
    void loadKeptTemplate();
    void showUnusableTemplate();
    void saveBuyerClicked();
    void modifyBuyerClicked();
    void deleteBuyerClicked();
    void buyerPicked();
    void reloadBuyerNames();
    void buyerNameTyped(const QString &text);
    // Places m_progressBar in panel 3 each time the status bar lays its panels out.
    void placeProgressBar(StatusBar *bar, int panel, const QRect &rect);
    // Checks every row again; for a change of the list, the limit, the output or the template.
    void updatePreview();
    // Checks the header and the invoice kind again against the rows last checked: for the
    // clerk's typing in the buyer's fields, which changes no row.
    void updateEinvoiceRefusal();
    // The export's message about the chosen template when the export would refuse it; empty when
    // it can be used, or when the export asks for one instead (none chosen, the file gone).
    QString templateRefusal() const;
    void showPreview(std::shared_ptr<const ExportPreview> preview);
    void previewLineClicked();
    void outputRootClicked();
    void showOutputRoot();

    SalesList m_salesList;
    std::unique_ptr<Messenger> m_ownMessenger;
    std::unique_ptr<Clock> m_ownClock;
    Messenger *m_messenger = nullptr;
    const Clock *m_clock = nullptr;
    std::unique_ptr<FileDialog> m_ownFileDialog;
    FileDialog *m_fileDialog = nullptr;
    std::unique_ptr<BuyerRegister> m_register;
    std::unique_ptr<WindowBuyerView> m_buyerView;
    std::unique_ptr<BuyerEditor> m_buyerEditor;
    QString m_startNotice; // the first start's word in the status bar: where the register was made

    DataPlaces m_places;
    QString m_outputRoot;
    int m_indentSwitchClicks = 0; // clicks on the hidden switch since it last turned off
    bool m_indentedXml = false;   // the hidden switch's state
    bool m_importRunning = false; // from the import button's click or a drop to the import's end
    bool m_closedDuringImport = false; // the window was closed while that import ran: it stops

    QFrame *m_headerPanel = nullptr;
    QLabel *m_listCaption = nullptr;
    SalesGrid *m_salesGrid = nullptr;
    StatusBar *m_statusBar = nullptr;
    QProgressBar *m_progressBar = nullptr;

    ClickableLabel *m_indentSwitch = nullptr;
    QLabel *m_buyerNameCaption = nullptr;
    QLabel *m_errorLine = nullptr;
    ClickableLabel *m_previewLine = nullptr; // invoices to come, or the rows to mend
    QComboBox *m_taxFlagCombo = nullptr;
    QComboBox *m_buyerNameCombo = nullptr;
    QComboBox *m_limitCombo = nullptr;
    QCheckBox *m_perLineRatesCheck = nullptr; // "按每行税率计税", kept in kpxml.ini
    bool m_xmlPerLineRates = false; // its state for the XML while the workbook shows it ticked
    OutputChoice *m_outputChoice = nullptr; // the output format, invoice kind and template
    std::unique_ptr<ChosenTemplate> m_chosenTemplate; // that template read, when it can be used
    QString m_templateProblem;                        // or why it cannot
    // The e-invoice preview's rows, as updatePreview last checked them; null in the XML mode.
    std::unique_ptr<ExportPreview> m_einvoiceLines;
    QLineEdit *m_taxNumberEdit = nullptr;
    QLineEdit *m_bankAccountEdit = nullptr;
    QLineEdit *m_addressPhoneEdit = nullptr;
    QLineEdit *m_remarksEdit = nullptr;
    QLineEdit *m_reviewerEdit = nullptr;
    QLineEdit *m_payeeEdit = nullptr;
    QLineEdit *m_codeVersionEdit = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_saveBuyerButton = nullptr;
    QPushButton *m_deleteBuyerButton = nullptr;
    QPushButton *m_modifyBuyerButton = nullptr;
    QLabel *m_outputRootLabel = nullptr; // where the output goes, shortened to fit
    QPushButton *m_outputRootButton = nullptr;
};

} // namespace kpxml
