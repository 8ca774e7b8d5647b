// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "buyers/buyer_commands.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace kpxml {

// The header's edits of the buyer's details, one per field of BuyerDetails.
struct BuyerDetailEdits
{
    QLineEdit *taxNumber = nullptr;
    QLineEdit *bankAccount = nullptr;
    QLineEdit *addressPhone = nullptr;
    QLineEdit *reviewer = nullptr;
    QLineEdit *payee = nullptr;
};

// The buyer commands' access to the header: the buyer-name combo, the edits of the buyer's
// details and the buyer-name caption.
class WindowBuyerView final : public BuyerView
{
public:
    WindowBuyerView(QComboBox *name, const BuyerDetailEdits &edits, QLabel *caption);

    QString buyerName() const override;
    void setBuyerName(const QString &text) override;
    QStringList buyerNames() const override;
    void replaceBuyerNames(const QStringList &names) override;
    BuyerDetails buyerDetails() const override;
    void setBuyerDetails(const BuyerDetails &details) override;
    void setBuyerNameCaptionNormal() override;

private:
    QComboBox *m_name;
    BuyerDetailEdits m_edits;
    QLabel *m_caption;
};

} // namespace kpxml
