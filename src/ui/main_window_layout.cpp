// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's controls at their fixed places: the form is not resizable, so every control has
// the absolute position and size of the layout in pixels.
#include "ui/main_window.h"

#include "model/invoice_limits.h"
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

void TForm1::createControls()
{
    setFont(windowFont(11));

    Panel1 = place(new QFrame(this), "Panel1", 0, 0, ClientWidth, HeaderPanelHeight);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QWidget *p = Panel1;

    // Created in the layout's order: later siblings are drawn above earlier ones, so a long error
    // line passes under the import and export buttons.
    QLabel *label11 = label(p, "Label11", 448, 9, 84, 17, QStringLiteral("发票基本信息"));
    label11->setFont(windowFont(14));
    Label1 = place(new ClickableLabel(QStringLiteral("                         _"), p), "Label1",
                   895, 15, 81, 13);
    Label2 = label(p, "Label2", 4, 37, 60, 13, QStringLiteral("购方名称："));
    ComboBox2 = combo(p, "ComboBox2", 62, 34, 219, 21, true);
    ComboBox2->setLineEdit(new BuyerNameEdit(ComboBox2));
    // Inline completion that keeps the listed name's exact letters, so a completed text is
    // exactly one of the names.
    ComboBox2->completer()->setCaseSensitivity(Qt::CaseSensitive);
    ComboBox2->completer()->setCompletionMode(QCompleter::InlineCompletion);
    setFieldLook(ComboBox2);
    label(p, "Label4", 303, 37, 84, 13, QStringLiteral("购方银行帐号："));
    Edit4 = edit(p, "Edit4", 385, 34, 248, 21);
    label(p, "Label7", 650, 37, 48, 13, QStringLiteral("复核人："));
    Edit7 = edit(p, "Edit7", 696, 34, 121, 21);
    label(p, "Label9", 832, 37, 96, 13, QStringLiteral("商品编码版本号："));
    Edit9 = edit(p, "Edit9", 926, 34, 50, 21, QStringLiteral("1"));
    label(p, "Label3", 4, 64, 60, 13, QStringLiteral("购方税号："));
    Edit3 = edit(p, "Edit3", 62, 61, 219, 21);
    label(p, "Label5", 303, 64, 84, 13, QStringLiteral("购方地址电话："));
    Edit5 = edit(p, "Edit5", 385, 61, 248, 21);
    label(p, "Label8", 650, 64, 48, 13, QStringLiteral("收款人："));
    Edit8 = edit(p, "Edit8", 696, 61, 121, 21);
    label(p, "Label10", 832, 64, 60, 13, QStringLiteral("含税标志："));
    ComboBox1 = combo(
        p, "ComboBox1", 895, 61, 81, 21, false,
        {QStringLiteral("不含税税率"), QStringLiteral("含税税率"), QStringLiteral("差额税")}, 1);
    label(p, "Label6", 4, 92, 57, 13, QStringLiteral("备       注："));
    Edit6 = edit(p, "Edit6", 62, 88, 219, 21);
    label(p, "Label12", 303, 92, 104, 13, QStringLiteral("发票限额(不含税)："));
    ComboBox3 = combo(p, "ComboBox3", 405, 88, 72, 21, false, invoiceLimitItems(),
                      DefaultInvoiceLimitIndex);
    // Not one of the original controls: it sits in the free space right of the limit, so that
    // nothing else moves.
    CheckBox1 =
        place(new QCheckBox(QStringLiteral("按每行税率计税"), p), "CheckBox1", 487, 90, 130, 17);
    // The preview line, in the free space right of the check box and above the import button: the
    // invoices an export would write, or the rows that would stop it (a click shows the first).
    Label15 = place(new ClickableLabel(QString(), p), "Label15", 650, 90, 326, 13);
    Button3 = button(p, "Button3", 4, 115, 89, 33, QStringLiteral("发票信息保存"));
    Button7 = button(p, "Button7", 99, 115, 87, 32, QStringLiteral("发票信息修改"));
    Button4 = button(p, "Button4", 192, 115, 89, 32, QStringLiteral("发票信息删除"));
    label(p, "Label14", 303, 123, 60, 13, QStringLiteral("错误信息："));
    Label13 = label(p, "Label13", 369, 123, 48, 13, QStringLiteral("错误信息"));
    QPalette red = Label13->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label13->setPalette(red);
    // Where the output goes, in the free space left of the heading: the place shown (its full path
    // as tooltip) and a button to choose another, kept in kpxml.ini.
    label(p, "outputRootCaption", 4, 12, 60, 13, QStringLiteral("输出位置："));
    outputRootLabel = label(p, "outputRootLabel", 62, 12, 300, 13, QString());
    outputRootButton = button(p, "outputRootButton", 366, 8, 70, 21, QStringLiteral("更改…"));
    Button1 = button(p, "Button1", 792, 104, 89, 32, QStringLiteral("Excel文件导入"));
    Button2 = button(p, "Button2", 887, 104, 89, 32, QStringLiteral("数据导出"));

    // Not one of the original controls: the output format, the invoice kind and the template,
    // on the heading's row where it is free.
    m_outputChoice = new OutputChoice(p);

    Panel2 = place(new QLabel(QStringLiteral("销货清单预览"), this), "Panel2", 0, HeaderPanelHeight,
                   ClientWidth, CaptionBarHeight);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setFont(windowFont(12));

    const int gridTop = HeaderPanelHeight + CaptionBarHeight;
    StringGrid1 = place(new SalesGrid(m_salesList, this), "StringGrid1", 0, gridTop, ClientWidth,
                        ClientHeight - gridTop - StatusBarHeight);

    StatusBar1 = place(new StatusBar(this), "StatusBar1", 0, ClientHeight - StatusBarHeight,
                       ClientWidth, StatusBarHeight);
    StatusBar1->addPanel(180, QStringLiteral("V1.1(正式版)  2017-05-13"));
    StatusBar1->addPanel(180, QStringLiteral("技术支持：kpxml 开发组"));
    StatusBar1->addPanel(400);
    StatusBar1->addPanel(200, {}, true);
    ProgressBar1 = place(new QProgressBar(StatusBar1), "ProgressBar1", 760, 2, 253, 17);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    // Focus order inside the header panel, then the grid.
    QList<QWidget *> order{Edit3,   Edit4,     Edit5,     Edit6,   Edit7,           Edit8,
                           Edit9,   ComboBox1, Button1,   Button2, ComboBox2,       Button3,
                           Button4, ComboBox3, CheckBox1, Button7, outputRootButton};
    order += m_outputChoice->inputs();
    order.append(StringGrid1);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

} // namespace kpxml
