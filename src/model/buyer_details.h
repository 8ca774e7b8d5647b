// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kpxml {

// What the invoice says about the buyer besides the name: what the register keeps for a buyer,
// what the header's buyer fields show, and what the invoice file writes. One value, so that the
// fields are mapped by name wherever they travel.
struct BuyerDetails
{
    QString taxNumber;    // 购方税号
    QString bankAccount;  // 购方银行帐号: bank and account number
    QString addressPhone; // 购方地址电话: address and telephone
    QString reviewer;     // 复核人
    QString payee;        // 收款人

    // Every text trimmed, as the commands store and write them.
    BuyerDetails trimmed() const;

    friend bool operator==(const BuyerDetails &, const BuyerDetails &) = default;
};

} // namespace kpxml
