// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "buyers/register_location.h"
#include "model/invoice_header.h"
#include "model/program_folder.h"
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
class ClickableLabel;
class Clock;
class FileDialog;
class Messenger;
class OutputChoice;
class SalesGrid;
class StatusBar;
class TBuyerDatabase;
class WindowBuyerView;

// What the window works with besides its widgets. Left empty, the window uses the running
// program's folder, real message boxes and the system clock; tests pass their own.
struct FormServices
{
    QString appDir;                   // the program's folder
    Messenger *messenger = nullptr;   // not owned
    const Clock *clock = nullptr;     // not owned
    FileDialog *fileDialog = nullptr; // not owned
    // The buyer register kpxml.ini chose; left empty, the file DBInfo.db in the program's folder.
    std::optional<RegisterLocation> buyerRegister = std::nullopt;
    // The rate mode kpxml.ini keeps: the check box "按每行税率计税" starts so.
    bool perLineRates = false;
    // Where the settings, the register and the output live (data_places.h); left empty, all
    // beside the program's folder, as for a portable program.
    std::optional<DataPlaces> places = std::nullopt;
    // The output root kpxml.ini keeps ([output] root); empty: the places' default.
    QString chosenOutputRoot = QString();
    // What the export button writes, and the e-invoice workbook's choices, as kpxml.ini keeps them.
    OutputFormat outputFormat = OutputFormat::InvoiceXml;
    EinvoiceChoices einvoice{};
};

// The main window: the invoice header fields, the sales list grid, the command buttons, the red
// error line and the status bar with its progress bar. After every import and every change of the
// limit or the rate mode it shows in the grid what an export would do (the preview line Label15
// sums it up), and it imports a workbook dropped onto it. Handlers are named after their control
// and event; every one runs inside runHandler, which turns an escaping error into the error box.
class TForm1 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    static constexpr int ClientWidth = 984;
    static constexpr int ClientHeight = 606;

    explicit TForm1(const FormServices &services = {}, QWidget *parent = nullptr);
    ~TForm1() override;

    // False when start-up could not open the buyer register: the user has been told, and the
    // program must end without showing the window.
    bool started() const { return m_started; }
    // Why the register did not open, in the store's words, for the administrator (standard error).
    const QString &startFailure() const { return m_startFailure; }

    // The header fields as they stand now.
    TInvoiceHeader invoiceHeader() const;
    // The list the grid shows. Call salesListChanged() after changing it outside the import.
    TSalesList &salesList() { return m_salesList; }
    void salesListChanged();

    const ProgramFolder &appPath() const { return gAppPath; }
    bool exportsToBatchFolder() const { return dXMLDeftSvFlg; }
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
    void FormCreate(const FormServices &services);
    void createControls();
    void connectHandlers();

    void Label1Click();
    void ComboBox3Change();
    void CheckBox1Click();
    void Button1Click();
    void importWorkbook(const QString &path);
    void FormDragDrop(const QString &path); // a workbook dropped onto the window
    bool takeDrag(QDropEvent *event);
    void Button2Click();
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
    void Button3Click();
    void Button7Click();
    void Button4Click();
    void ComboBox2Select();
    void ComboBox2FreshItems();
    void ComboBox2Typed(const QString &text);
    // Places ProgressBar1 in panel 3 each time the status bar lays its panels out.
    void StatusBar1DrawPanel(StatusBar *bar, int panel, const QRect &rect);
    void updatePreview();
    void Label15Click();
    void outputRootClicked();
    void showOutputRoot();

    TSalesList m_salesList;
    std::unique_ptr<Messenger> m_ownMessenger;
    std::unique_ptr<Clock> m_ownClock;
    Messenger *m_messenger = nullptr;
    const Clock *m_clock = nullptr;
    std::unique_ptr<FileDialog> m_ownFileDialog;
    FileDialog *m_fileDialog = nullptr;
    std::unique_ptr<TBuyerDatabase> m_database;
    std::unique_ptr<WindowBuyerView> m_buyerView;
    std::unique_ptr<BuyerEditor> m_buyerEditor;
    bool m_started = false;
    QString m_startFailure;

    ProgramFolder gAppPath{QString()}; // the program's folder
    DataPlaces m_places;
    QString m_outputRoot;
    bool dXMLDeftSvFlg = false;   // export mode: false = manual import, true = batch import folder
    int label1ClickCount = 0;     // clicks on Label1, the hidden switch, since it last turned off
    bool m_indentedXml = false;   // the hidden switch's state
    bool m_importRunning = false; // from the import button's click or a drop to the import's end
    bool m_closedDuringImport = false; // the window was closed while that import ran: it stops

    QFrame *Panel1 = nullptr;
    QLabel *Panel2 = nullptr;
    SalesGrid *StringGrid1 = nullptr;
    StatusBar *StatusBar1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

    ClickableLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label13 = nullptr;
    ClickableLabel *Label15 = nullptr; // the preview line: invoices to come, or the rows to mend
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QComboBox *ComboBox3 = nullptr;
    QCheckBox *CheckBox1 = nullptr;         // "按每行税率计税", kept in kpxml.ini
    OutputChoice *m_outputChoice = nullptr; // the output format, invoice kind and template
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QLineEdit *Edit6 = nullptr;
    QLineEdit *Edit7 = nullptr;
    QLineEdit *Edit8 = nullptr;
    QLineEdit *Edit9 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button7 = nullptr;
    QLabel *outputRootLabel = nullptr; // where the output goes, shortened to fit
    QPushButton *outputRootButton = nullptr;
};

} // namespace kpxml
