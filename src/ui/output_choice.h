// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "einvoice/einvoice_export.h"
#include "settings/program_settings.h"

#include <QList>
#include <QObject>
#include <QString>

class QComboBox;
class QPushButton;
class QWidget;

namespace kpxml {

// The controls on the header panel's top row that say what the export button writes, each with
// its caption: 输出： the invoicing client's XML files or the e-invoice platform's batch workbook
// (left of the heading, after the output place), and for the workbook 发票类型： and 模板： the
// clerk's template (right of the heading; the button shows its file name, the whole path as
// tooltip). The kind and the template only matter to the workbook, so they are greyed out while
// the XML is chosen. Picking the template is the window's
// work (it checks the file first); this only shows the result.
class OutputChoice final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutputChoice)

public:
    // Creates the controls on `panel`, in the room between its heading and the hidden switch.
    explicit OutputChoice(QWidget *panel);

    // The choices kept in kpxml.ini, shown without reporting a change. A kind the drop-down does
    // not hold reads as the default.
    void restore(OutputFormat format, const EinvoiceChoices &choices);

    OutputFormat format() const;
    einvoice::InvoiceKind invoiceKind() const;
    const QString &templatePath() const { return m_templatePath; }
    EinvoiceChoices einvoiceChoices() const;
    void setTemplatePath(const QString &path); // reports einvoiceChoicesChanged

    QPushButton *templateButton() const { return m_templateButton; }
    // The controls that take input, for disabling them while an import runs.
    QList<QWidget *> inputs() const;

signals:
    void formatChanged();
    void einvoiceChoicesChanged();

private:
    void showFormat();
    void showTemplate();

    QComboBox *m_formatCombo = nullptr;
    QComboBox *m_kindCombo = nullptr;
    QPushButton *m_templateButton = nullptr;
    QString m_templatePath;
};

} // namespace kpxml
