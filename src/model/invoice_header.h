// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/buyer_details.h"
#include "model/invoice_limits.h"
#include "model/tax_flag.h"

#include <QString>

namespace kpxml {

// The header fields of the main window, as the user typed them (untrimmed). The window fills one
// at the moment a command needs it; readers trim each text before use.
struct InvoiceHeader
{
    QString buyerName; // part of the file and folder names
    BuyerDetails buyer;
    QString remarks;                           // 备注
    QString codeVersion = QStringLiteral("1"); // the commodity code table's version
    int taxFlag = DefaultTaxFlag;              // an index into taxFlagItems()
    // The invoice limit without tax, as the limit box shows it.
    QString limitText = invoiceLimitItems().at(DefaultInvoiceLimitIndex);
};

} // namespace kpxml
