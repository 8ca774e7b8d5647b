// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_buyer_view.h"

#include "ui/window_export_view.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kpxml {

WindowBuyerView::WindowBuyerView(QComboBox *name, const std::array<QLineEdit *, 5> &fields,
                                 QLabel *caption)
    : m_name(name)
    , m_fields(fields)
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

QString WindowBuyerView::fieldText(BuyerField which) const
{
    return field(which)->text();
}

void WindowBuyerView::setFieldText(BuyerField which, const QString &text)
{
    field(which)->setText(text);
}

void WindowBuyerView::setBuyerNameCaptionNormal()
{
    setCaptionRed(m_caption, false);
}

QLineEdit *WindowBuyerView::field(BuyerField which) const
{
    return m_fields.at(static_cast<std::size_t>(which));
}

} // namespace kpxml
