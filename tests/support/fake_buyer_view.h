// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "buyers/buyer_commands.h"

#include <QStringList>

namespace kpxml::test {

// The window as the buyer commands see it: what they show, and how often they reloaded the names.
class FakeBuyerView final : public BuyerView
{
public:
    QString name;           // the buyer name as typed or picked
    QStringList names;      // the names to pick from
    BuyerDetails details;   // what the detail fields show
    int reloads = 0;        // replaceBuyerNames calls
    bool captionRed = true; // until the commands set it back to normal

    QString buyerName() const override { return name; }
    void setBuyerName(const QString &text) override { name = text; }
    QStringList buyerNames() const override { return names; }
    void replaceBuyerNames(const QStringList &list) override
    {
        names = list;
        ++reloads;
    }
    BuyerDetails buyerDetails() const override { return details; }
    void setBuyerDetails(const BuyerDetails &shown) override { details = shown; }
    void setBuyerNameCaptionNormal() override { captionRed = false; }

    // The detail fields in the order tax number, bank account, address, reviewer, payee.
    QStringList shownDetails() const
    {
        return {details.taxNumber, details.bankAccount, details.addressPhone, details.reviewer,
                details.payee};
    }
    // Types a name and up to five details, in the order of shownDetails.
    void type(const QString &typedName, const QStringList &five)
    {
        name = typedName;
        details = {.taxNumber = five.value(0),
                   .bankAccount = five.value(1),
                   .addressPhone = five.value(2),
                   .reviewer = five.value(3),
                   .payee = five.value(4)};
    }
};

} // namespace kpxml::test
