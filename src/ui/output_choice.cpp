// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/output_choice.h"

#include "ui/window_font.h"

#include <QSignalBlocker>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace kpxml {

namespace {

// The drop-down's items, in the order of OutputFormat.
const QStringList &formatTexts()
{
    static const QStringList texts{QStringLiteral("开票软件XML"), QStringLiteral("数电批量开票")};
    return texts;
}

template<typename W>
W *place(W *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A caption on the top row, level with the output place's.
void caption(QWidget *panel, const char *name, int left, int width, const QString &text)
{
    place(new QLabel(text, panel), name, left, 12, width, 13);
}

// The header's drop-downs are blue, at the edits' font.
QComboBox *dropDown(QWidget *panel, const char *name, int left, int width, const QStringList &items)
{
    auto *box = place(new QComboBox(panel), name, left, 6, width, 21);
    box->addItems(items);
    setFieldLook(box);
    return box;
}

} // namespace

OutputChoice::OutputChoice(QWidget *panel)
    : QObject(panel)
{
    // Each control has its caption. The output sits left of the heading "发票基本信息" (x 448 to
    // 532), after the output place; the workbook's kind and template right of it, up to the
    // hidden switch (from x 895): the header panel's own controls keep their places.
    caption(panel, "outputFormatCaption", 300, 36, QStringLiteral("输出："));
    m_formatCombo = dropDown(panel, "outputFormatCombo", 336, 104, formatTexts());
    m_formatCombo->setToolTip(QStringLiteral("输出格式：“数据导出”写出开票软件的XML文件，"
                                             "或电子发票服务平台批量开具用的Excel文件"));
    caption(panel, "invoiceKindCaption", 541, 60, QStringLiteral("发票类型："));
    m_kindCombo = dropDown(panel, "invoiceKindCombo", 601, 110, einvoice::invoiceKindTexts());
    m_kindCombo->setToolTip(QStringLiteral("数电批量开票的发票类型"));
    caption(panel, "templateCaption", 716, 36, QStringLiteral("模板："));
    m_templateButton = place(new QPushButton(panel), "templateButton", 752, 5, 137, 23);
    for (const auto &[name, buddy] :
         {std::pair("outputFormatCaption", static_cast<QWidget *>(m_formatCombo)),
          std::pair("invoiceKindCaption", static_cast<QWidget *>(m_kindCombo)),
          std::pair("templateCaption", static_cast<QWidget *>(m_templateButton))})
        panel->findChild<QLabel *>(QLatin1String(name))->setBuddy(buddy);
    showFormat();
    showTemplate();

    connect(m_formatCombo, &QComboBox::currentIndexChanged, this, [this] {
        showFormat();
        emit formatChanged();
    });
    connect(m_kindCombo, &QComboBox::currentIndexChanged, this,
            &OutputChoice::einvoiceChoicesChanged);
}

void OutputChoice::restore(OutputFormat format, const EinvoiceChoices &choices)
{
    const QSignalBlocker formatQuiet(m_formatCombo);
    const QSignalBlocker kindQuiet(m_kindCombo);
    m_formatCombo->setCurrentIndex(format == OutputFormat::EinvoiceWorkbook ? 1 : 0);
    const std::optional<einvoice::InvoiceKind> kind =
        einvoice::parseInvoiceKind(choices.invoiceKind);
    m_kindCombo->setCurrentIndex(m_kindCombo->findText(
        einvoice::invoiceKindText(kind.value_or(einvoice::InvoiceKind::Ordinary))));
    m_templatePath = choices.templatePath;
    showFormat();
    showTemplate();
}

OutputFormat OutputChoice::format() const
{
    return m_formatCombo->currentIndex() == 1 ? OutputFormat::EinvoiceWorkbook
                                              : OutputFormat::InvoiceXml;
}

einvoice::InvoiceKind OutputChoice::invoiceKind() const
{
    return einvoice::parseInvoiceKind(m_kindCombo->currentText())
        .value_or(einvoice::InvoiceKind::Ordinary);
}

EinvoiceChoices OutputChoice::einvoiceChoices() const
{
    return {m_kindCombo->currentText(), m_templatePath};
}

void OutputChoice::setTemplatePath(const QString &path)
{
    m_templatePath = path;
    showTemplate();
    emit einvoiceChoicesChanged();
}

QList<QWidget *> OutputChoice::inputs() const
{
    return {m_formatCombo, m_kindCombo, m_templateButton};
}

void OutputChoice::showFormat()
{
    const bool workbook = format() == OutputFormat::EinvoiceWorkbook;
    m_kindCombo->setEnabled(workbook);
    m_templateButton->setEnabled(workbook);
}

void OutputChoice::showTemplate()
{
    if (m_templatePath.isEmpty()) {
        m_templateButton->setText(QStringLiteral("选择数电模板…"));
        m_templateButton->setToolTip(
            QStringLiteral("在电子发票服务平台的“批量开具”中下载模板，再点这里选择它"));
        return;
    }
    // A long name keeps its start and its end (the platform's date is often at the end); the
    // button's frame takes a few pixels of each side.
    const QString name = QFileInfo(m_templatePath).fileName();
    m_templateButton->setText(m_templateButton->fontMetrics().elidedText(
        name, Qt::ElideMiddle, m_templateButton->width() - 12));
    m_templateButton->setToolTip(
        QStringLiteral("数电模板：%1（点击另选）").arg(QDir::toNativeSeparators(m_templatePath)));
}

} // namespace kpxml
