// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "buyers/buyer_commands.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kpxml {

// The buyer commands' access to the header: the name combo ComboBox2, the five buyer fields
// Edit3, Edit4, Edit5, Edit7, Edit8 and the buyer-name caption Label2.
class WindowBuyerView final : public BuyerView
{
public:
    // fields in the order of BuyerField: Edit3, Edit4, Edit5, Edit7, Edit8.
    WindowBuyerView(QComboBox *name, const std::array<QLineEdit *, 5> &fields, QLabel *caption);

    QString buyerName() const override;
    void setBuyerName(const QString &text) override;
    QStringList buyerNames() const override;
    void replaceBuyerNames(const QStringList &names) override;
    QString fieldText(BuyerField field) const override;
    void setFieldText(BuyerField field, const QString &text) override;
    void setBuyerNameCaptionNormal() override;

private:
    QLineEdit *field(BuyerField which) const;

    QComboBox *m_name;
    std::array<QLineEdit *, 5> m_fields;
    QLabel *m_caption;
};

} // namespace kpxml
