// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's choice of output: the invoicing client's XML files or the e-invoice platform's
// batch workbook, the workbook's invoice kind and template, and the export of the workbook.
#include "ui/main_window.h"

#include "einvoice/einvoice_export.h"
#include "einvoice/einvoice_rows.h"
#include "einvoice/einvoice_template.h"
#include "model/error.h"
#include "model/messenger.h"
#include "model/program_folder.h"
#include "ui/chosen_template.h"
#include "ui/file_dialog.h"
#include "ui/output_choice.h"
#include "ui/status_bar.h"
#include "ui/window_export_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kpxml {

namespace {
constexpr int MessagePanel = 2;
} // namespace

OutputFormat MainWindow::outputFormat() const
{
    return m_outputChoice->format();
}

void MainWindow::outputFormatChanged()
{
    enableXmlControls();
    showUnusableTemplate();
    // The last export's finding may not hold for the other output.
    showErrorLine(m_errorLine, {});
    updatePreview();
}

void MainWindow::enableXmlControls()
{
    // The rate mode, the tax flag and the code version belong to the XML files: the workbook takes
    // every line at its own rate and has no column for the other two. Greyed out, they keep their
    // values for the next XML export; the rate box reads ticked meanwhile, as the workbook
    // computes, and its own state comes back with the XML.
    const bool xml = outputFormat() == OutputFormat::InvoiceXml;
    const QSignalBlocker quiet(m_perLineRatesCheck); // showing is no click: nothing is stored
    if (xml) {
        if (!m_perLineRatesCheck->isEnabled())
            m_perLineRatesCheck->setChecked(m_xmlPerLineRates);
    } else {
        if (m_perLineRatesCheck->isEnabled())
            m_xmlPerLineRates = m_perLineRatesCheck->isChecked();
        m_perLineRatesCheck->setChecked(true);
    }
    for (QWidget *control :
         QList<QWidget *>{m_perLineRatesCheck, m_taxFlagCombo, m_codeVersionEdit})
        control->setEnabled(xml);
    m_perLineRatesCheck->setToolTip(xml ? QString()
                                        : QStringLiteral("数电批量开票总是按每行税率计税"));
}

void MainWindow::storeOutputFormat()
{
    // Kept for the next start, like the rate mode: a clerk who issues on the platform does so
    // every day.
    if (!writeOutputFormat(m_places.settings, outputFormat()))
        m_statusBar->setPanelText(
            MessagePanel,
            QStringLiteral("无法保存设置文件%1，输出格式只在本次运行中有效").arg(SettingsFileName));
}

void MainWindow::einvoiceChoicesChanged()
{
    if (!writeEinvoiceChoices(m_places.settings, m_outputChoice->einvoiceChoices()))
        m_statusBar->setPanelText(
            MessagePanel,
            QStringLiteral("无法保存设置文件%1，发票类型和模板只在本次运行中有效")
                .arg(SettingsFileName));
    updatePreview();
}

void MainWindow::loadKeptTemplate()
{
    const QString path = m_outputChoice->templatePath();
    if (path.isEmpty())
        return;
    try {
        m_chosenTemplate = std::make_unique<ChosenTemplate>(einvoice::Template::load(path));
    } catch (const Error &error) {
        m_templateProblem = error.message();
    }
    showUnusableTemplate();
}

void MainWindow::showUnusableTemplate()
{
    // A line, not a box: the clerk may not export to the platform today, and the export says it
    // again when it is asked for.
    if (!m_templateProblem.isEmpty() && outputFormat() == OutputFormat::EinvoiceWorkbook)
        m_statusBar->setPanelText(MessagePanel,
                                  QStringLiteral("数电批量开票模板不可用：") + m_templateProblem);
}

void MainWindow::templateButtonClicked()
{
    pickTemplate();
}

bool MainWindow::pickTemplate()
{
    const QString path = m_fileDialog->openFileName(this, QStringLiteral("选择数电批量开票模板"),
                                                    QStringLiteral("数电批量开票模板 (*.xlsx)"));
    if (path.isEmpty())
        return false;
    // Read once now, so that a wrong file (a filled one, another workbook) is refused while the
    // clerk is choosing, not at the next export; the choice then stays as it was.
    try {
        m_chosenTemplate = std::make_unique<ChosenTemplate>(einvoice::Template::load(path));
    } catch (const Error &error) {
        m_messenger->messageBox(error.message(), QStringLiteral("模板不可用"), MessageIcon::Warning,
                                MessageButtons::Ok);
        return false;
    }
    m_templateProblem.clear();
    m_outputChoice->setTemplatePath(QFileInfo(path).absoluteFilePath());
    return true;
}

void MainWindow::exportEinvoiceWorkbook()
{
    showErrorLine(m_errorLine, {});
    const QString chosen = m_outputChoice->templatePath();
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile()) {
        // The platform refuses outdated templates, so kpxml has none of its own: the clerk
        // downloads it and picks it, and the export goes on with it.
        const QString what = chosen.isEmpty() ? QStringLiteral("还没有选择数电批量开票模板。")
                                              : QStringLiteral("数电批量开票模板“%1”已不存在。")
                                                    .arg(QDir::toNativeSeparators(chosen));
        m_messenger->messageBox(
            joinLines({what,
                       QStringLiteral("请在电子发票服务平台的“批量开具”中点“下载模板”，"
                                      "然后在接下来的窗口中选择下载的模板文件。")}),
            QStringLiteral("导出提示"), MessageIcon::Information, MessageButtons::Ok);
        if (!pickTemplate())
            return;
    }

    WindowExportView view(m_errorLine, m_buyerNameCaption, m_buyerNameCombo, m_salesGrid);
    einvoice::EinvoiceSettings settings;
    settings.outputRoot = ProgramFolder(m_outputRoot);
    settings.templatePath = m_outputChoice->templatePath();
    settings.kind = m_outputChoice->invoiceKind();
    einvoice::runEinvoiceExport(m_salesList, invoiceHeader(), settings, *m_clock, *m_messenger,
                                view);
}

} // namespace kpxml
