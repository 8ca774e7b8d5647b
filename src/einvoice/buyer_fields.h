// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The header keeps the buyer's address and telephone in one field, and the bank and account in
// another, as the invoicing client wants them; the e-invoice workbook has a column for each part.

#include <QString>
#include <QStringView>

namespace kpxml::einvoice {

struct SplitField
{
    QString first; // the address, or the bank
    QString tail;  // the telephone number(s), or the account number; empty when none was found
    friend bool operator==(const SplitField &, const SplitField &) = default;
};

// "北京市海淀区中关村大街1号 010-62345678" → {"北京市海淀区中关村大街1号", "010-62345678"}.
// A trailing telephone number: a mobile (11 digits from 1, "+86" allowed) or a landline (7 or 8
// digits, an area code from 0 before it with "-", a blank or in brackets, an extension after it
// with "-", "转" or "ext"), several of them joined by "/", "、", "," or "；". Full-width digits,
// brackets, hyphens and blanks count as their ASCII forms and are written so in the number. A
// label right before the number ("电话：", "Tel:") is dropped. Without such a tail the whole text
// is the address; a text that is only a number is only the telephone.
SplitField splitAddressPhone(QStringView trimmedText);

// "中国工商银行北京海淀支行 0200 0012 3456 7890 123" → {"中国工商银行北京海淀支行",
// "0200 0012 3456 7890 123"}. A trailing account number: at least 8 digits, possibly grouped
// by blanks or "-", after a character that is not a digit. Full-width forms count as ASCII and
// are written so; a label before it ("账号：", "帐号", "账户") is dropped. Without such a tail the
// whole text is the bank.
SplitField splitBankAccount(QStringView trimmedText);

} // namespace kpxml::einvoice
