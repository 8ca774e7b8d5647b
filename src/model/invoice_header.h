// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/buyer_details.h"
#include "model/invoice_limits.h"
#include "model/tax_flag.h"

#include <QString>

namespace kpxml {

// The header fields of the main window or the command line's options. The window and the command
// line fill one at the moment a command needs it, trimmed once there (trimmed()); the commands
// take its texts as they stand.
struct InvoiceHeader
{
    QString buyerName; // part of the file and folder names
    BuyerDetails buyer;
    QString remarks;                           // 备注
    QString codeVersion = QStringLiteral("1"); // the commodity code table's version
    int taxFlag = DefaultTaxFlag;              // an index into taxFlagItems()
    // The invoice limit without tax, as the limit box shows it.
    QString limitText = invoiceLimitItems().at(DefaultInvoiceLimitIndex);

    // Every text trimmed, as the commands store and write them.
    InvoiceHeader trimmed() const;
};

} // namespace kpxml
