// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_buyer_view.h"

#include "ui/window_export_view.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kpxml {

WindowBuyerView::WindowBuyerView(QComboBox *name, const BuyerDetailEdits &edits, QLabel *caption)
    : m_name(name)
    , m_edits(edits)
    , m_caption(caption)
{
}

QString WindowBuyerView::buyerName() const
{
    return m_name->currentText();
}

void WindowBuyerView::setBuyerName(const QString &text)
{
    m_name->setEditText(text);
}

QStringList WindowBuyerView::buyerNames() const
{
    QStringList names;
    names.reserve(m_name->count());
    for (int i = 0; i < m_name->count(); ++i)
        names.append(m_name->itemText(i));
    return names;
}

void WindowBuyerView::replaceBuyerNames(const QStringList &names)
{
    // Filling an empty list makes its first item current, which would overwrite the typed name;
    // and none of this is the user's pick, so no handler may see it.
    const QString text = m_name->currentText();
    const QSignalBlocker blocker(m_name);
    m_name->clear();
    m_name->addItems(names);
    m_name->setCurrentIndex(-1);
    m_name->setEditText(text);
}

BuyerDetails WindowBuyerView::buyerDetails() const
{
    return {.taxNumber = m_edits.taxNumber->text(),
            .bankAccount = m_edits.bankAccount->text(),
            .addressPhone = m_edits.addressPhone->text(),
            .reviewer = m_edits.reviewer->text(),
            .payee = m_edits.payee->text()};
}

void WindowBuyerView::setBuyerDetails(const BuyerDetails &details)
{
    m_edits.taxNumber->setText(details.taxNumber);
    m_edits.bankAccount->setText(details.bankAccount);
    m_edits.addressPhone->setText(details.addressPhone);
    m_edits.reviewer->setText(details.reviewer);
    m_edits.payee->setText(details.payee);
}

void WindowBuyerView::setBuyerNameCaptionNormal()
{
    setCaptionRed(m_caption, false);
}

} // namespace kpxml
