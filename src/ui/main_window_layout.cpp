// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's controls at their fixed places: the form is not resizable, so every control has
// the absolute position and size of the layout in pixels.
#include "ui/main_window.h"

#include "model/invoice_limits.h"
#include "model/program_version.h"
#include "model/tax_flag.h"
#include "ui/buyer_name_edit.h"
#include "ui/clickable_label.h"
#include "ui/output_choice.h"
#include "ui/sales_grid.h"
#include "ui/status_bar.h"
#include "ui/window_font.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>

namespace kpxml {

namespace {

constexpr int HeaderPanelHeight = 153;
constexpr int CaptionBarHeight = 30;
constexpr int StatusBarHeight = 19;

template<typename W>
W *place(W *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel *label(QWidget *parent, const char *name, int left, int top, int width, int height,
              const QString &caption)
{
    return place(new QLabel(caption, parent), name, left, top, width, height);
}

QLineEdit *edit(QWidget *parent, const char *name, int left, int top, int width, int height,
                const QString &text = {})
{
    auto *field = place(new QLineEdit(text, parent), name, left, top, width, height);
    setFieldLook(field);
    return field;
}

QComboBox *combo(QWidget *parent, const char *name, int left, int top, int width, int height,
                 bool editable, const QStringList &items = {}, int selected = -1)
{
    auto *box = place(new QComboBox(parent), name, left, top, width, height);
    box->setEditable(editable);
    box->addItems(items);
    box->setCurrentIndex(selected);
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert); // typing a name never adds it to the list
    setFieldLook(box);
    return box;
}

QPushButton *button(QWidget *parent, const char *name, int left, int top, int width, int height,
                    const QString &caption)
{
    return place(new QPushButton(caption, parent), name, left, top, width, height);
}

} // namespace

void MainWindow::createControls()
{
    setFont(windowFont(11));

    m_headerPanel = place(new QFrame(this), "headerPanel", 0, 0, ClientWidth, HeaderPanelHeight);
    m_headerPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QWidget *p = m_headerPanel;

    // Created in the layout's order: later siblings are drawn above earlier ones, so a long error
    // line passes under the import and export buttons.
    QLabel *headerTitle = label(p, "headerTitle", 448, 9, 84, 17, QStringLiteral("发票基本信息"));
    headerTitle->setFont(windowFont(14));
    m_indentSwitch = place(new ClickableLabel(QStringLiteral("                         _"), p),
                           "indentSwitch", 895, 15, 81, 13);
    m_buyerNameCaption = label(p, "buyerNameCaption", 4, 37, 60, 13, QStringLiteral("购方名称："));
    m_buyerNameCombo = combo(p, "buyerNameCombo", 62, 34, 219, 21, true);
    m_buyerNameCombo->setLineEdit(new BuyerNameEdit(m_buyerNameCombo));
    // Inline completion that keeps the listed name's exact letters, so a completed text is
    // exactly one of the names.
    m_buyerNameCombo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    m_buyerNameCombo->completer()->setCompletionMode(QCompleter::InlineCompletion);
    setFieldLook(m_buyerNameCombo);
    label(p, "bankAccountCaption", 303, 37, 84, 13, QStringLiteral("购方银行帐号："));
    m_bankAccountEdit = edit(p, "bankAccountEdit", 385, 34, 248, 21);
    label(p, "reviewerCaption", 650, 37, 48, 13, QStringLiteral("复核人："));
    m_reviewerEdit = edit(p, "reviewerEdit", 696, 34, 121, 21);
    label(p, "codeVersionCaption", 832, 37, 96, 13, QStringLiteral("商品编码版本号："));
    m_codeVersionEdit = edit(p, "codeVersionEdit", 926, 34, 50, 21, QStringLiteral("1"));
    label(p, "taxNumberCaption", 4, 64, 60, 13, QStringLiteral("购方税号："));
    m_taxNumberEdit = edit(p, "taxNumberEdit", 62, 61, 219, 21);
    label(p, "addressPhoneCaption", 303, 64, 84, 13, QStringLiteral("购方地址电话："));
    m_addressPhoneEdit = edit(p, "addressPhoneEdit", 385, 61, 248, 21);
    label(p, "payeeCaption", 650, 64, 48, 13, QStringLiteral("收款人："));
    m_payeeEdit = edit(p, "payeeEdit", 696, 61, 121, 21);
    label(p, "taxFlagCaption", 832, 64, 60, 13, QStringLiteral("含税标志："));
    m_taxFlagCombo =
        combo(p, "taxFlagCombo", 895, 61, 81, 21, false, taxFlagItems(), DefaultTaxFlag);
    label(p, "remarksCaption", 4, 92, 57, 13, QStringLiteral("备       注："));
    m_remarksEdit = edit(p, "remarksEdit", 62, 88, 219, 21);
    label(p, "limitCaption", 303, 92, 104, 13, QStringLiteral("发票限额(不含税)："));
    m_limitCombo = combo(p, "limitCombo", 405, 88, 72, 21, false, invoiceLimitItems(),
                         DefaultInvoiceLimitIndex);
    // Not one of the original controls: it sits in the free space right of the limit, so that
    // nothing else moves.
    m_perLineRatesCheck = place(new QCheckBox(QStringLiteral("按每行税率计税"), p),
                                "perLineRatesCheck", 487, 90, 130, 17);
    // The preview line, in the free space right of the check box and above the import button: the
    // invoices an export would write, or the rows that would stop it (a click shows the first).
    m_previewLine = place(new ClickableLabel(QString(), p), "previewLine", 650, 90, 326, 13);
    m_saveBuyerButton =
        button(p, "saveBuyerButton", 4, 115, 89, 33, QStringLiteral("发票信息保存"));
    m_modifyBuyerButton =
        button(p, "modifyBuyerButton", 99, 115, 87, 32, QStringLiteral("发票信息修改"));
    m_deleteBuyerButton =
        button(p, "deleteBuyerButton", 192, 115, 89, 32, QStringLiteral("发票信息删除"));
    label(p, "errorCaption", 303, 123, 60, 13, QStringLiteral("错误信息："));
    m_errorLine = label(p, "errorLine", 369, 123, 48, 13, QStringLiteral("错误信息"));
    QPalette red = m_errorLine->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_errorLine->setPalette(red);
    // Where the output goes, in the free space left of the heading: the place shown (its full path
    // as tooltip) and a button to choose another, kept in kpxml.ini; the output format follows.
    label(p, "outputRootCaption", 4, 12, 60, 13, QStringLiteral("输出位置："));
    m_outputRootLabel = label(p, "outputRootLabel", 62, 12, 170, 13, QString());
    m_outputRootButton = button(p, "outputRootButton", 234, 8, 60, 21, QStringLiteral("更改…"));
    m_importButton = button(p, "importButton", 792, 104, 89, 32, QStringLiteral("Excel文件导入"));
    m_exportButton = button(p, "exportButton", 887, 104, 89, 32, QStringLiteral("数据导出"));

    // Not one of the original controls: the output format, the invoice kind and the template with
    // their captions, on the heading's row where it is free.
    m_outputChoice = new OutputChoice(p);

    m_listCaption = place(new QLabel(QStringLiteral("销货清单预览"), this), "listCaption", 0,
                          HeaderPanelHeight, ClientWidth, CaptionBarHeight);
    m_listCaption->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_listCaption->setAlignment(Qt::AlignCenter);
    m_listCaption->setFont(windowFont(12));

    const int gridTop = HeaderPanelHeight + CaptionBarHeight;
    m_salesGrid = place(new SalesGrid(m_salesList, this), "salesGrid", 0, gridTop, ClientWidth,
                        ClientHeight - gridTop - StatusBarHeight);

    m_statusBar = place(new StatusBar(this), "statusBar", 0, ClientHeight - StatusBarHeight,
                        ClientWidth, StatusBarHeight);
    // The date is the one the first release showed beside its version, kept as users know it.
    m_statusBar->addPanel(
        180, u'V' + QLatin1StringView(ProgramVersion) + QStringLiteral("(正式版)  2017-05-13"));
    m_statusBar->addPanel(180, QStringLiteral("技术支持：kpxml 开发组"));
    m_statusBar->addPanel(400);
    m_statusBar->addPanel(200, {}, true);
    m_progressBar = place(new QProgressBar(m_statusBar), "progressBar", 760, 2, 253, 17);
    m_progressBar->setTextVisible(false);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);

    // Focus order inside the header panel, then the grid.
    QList<QWidget *> order{m_taxNumberEdit,     m_bankAccountEdit, m_addressPhoneEdit,
                           m_remarksEdit,       m_reviewerEdit,    m_payeeEdit,
                           m_codeVersionEdit,   m_taxFlagCombo,    m_importButton,
                           m_exportButton,      m_buyerNameCombo,  m_saveBuyerButton,
                           m_deleteBuyerButton, m_limitCombo,      m_perLineRatesCheck,
                           m_modifyBuyerButton, m_outputRootButton};
    order += m_outputChoice->inputs();
    order.append(m_salesGrid);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

} // namespace kpxml
