// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/invoice_limits.h"

#include <QString>

namespace kpxml {

// The header fields of the main window, as the user typed them (untrimmed). The window fills one
// at the moment a command needs it; readers trim each text before use.
struct TInvoiceHeader
{
    QString buyerName;    // ComboBox2 -> Gfmc, part of the file and folder names
    QString taxNumber;    // Edit3 -> Gfsh
    QString bankAccount;  // Edit4 -> Gfyhzh
    QString addressPhone; // Edit5 -> Gfdzdh
    QString remarks;      // Edit6 -> Bz
    QString reviewer;     // Edit7 -> Fhr
    QString payee;        // Edit8 -> Skr
    QString codeVersion = QStringLiteral("1"); // Edit9 -> Spbmbbh
    int taxFlag = 1;                           // ComboBox1 index: 0, 1 or 2 -> Hsbz
    // ComboBox3: invoice limit without tax
    QString limitText = invoiceLimitItems().at(DefaultInvoiceLimitIndex);
};

} // namespace kpxml
