// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/buyer_details.h"

#include <QString>
#include <QStringList>

namespace kpxml {

class Messenger;
class BuyerRegister;

// What the buyer commands read and change on the screen. Texts are handed over untrimmed.
class BuyerView
{
public:
    virtual ~BuyerView() = default;

    virtual QString buyerName() const = 0; // the buyer name as typed or picked
    virtual void setBuyerName(const QString &text) = 0;
    // The list of names to pick from, as shown now.
    virtual QStringList buyerNames() const = 0;
    // Replaces the list of names to pick from, keeping this order; the typed name must survive
    // unchanged.
    virtual void replaceBuyerNames(const QStringList &names) = 0;
    virtual BuyerDetails buyerDetails() const = 0;
    virtual void setBuyerDetails(const BuyerDetails &details) = 0;
    // The buyer-name caption back to the normal text colour, undoing the export check's red mark.
    virtual void setBuyerNameCaptionNormal() = 0;
};

// The buyer editing commands: reload the list, pick, save, modify, delete. Holds the id of the
// record found at the last pick, which only modify uses. Store errors up to the commit
// are not caught: they end the command (no success message, no reload) and reach the caller as
// kpxml::Error for the error box. Once a command's change is committed it is reported as done;
// a reload of the list that fails after it is reported on its own, the list then shows what was
// just written and is reloaded at the next command.
class BuyerEditor final
{
public:
    BuyerEditor(BuyerView &view, BuyerRegister &buyers, Messenger &messenger);
    BuyerEditor(const BuyerEditor &) = delete;
    BuyerEditor &operator=(const BuyerEditor &) = delete;

    void reloadBuyerNames();   // the list of names to pick from, afresh from the register
    void pickBuyer();          // the shown name already holds the picked item
    void saveNewBuyer();       // store what is shown as a new buyer
    void modifyPickedBuyer();  // write what is shown into the buyer last picked
    void deleteBuyersOfName(); // delete every buyer of the shown name

    const QString &pickedId() const { return m_pickedId; }

private:
    // Reloads the list after a committed change. When that fails the list shows `expected` (the
    // list as it stands, with the change made to it), and the answer is the notice to show after
    // the success message: only the list is behind, the change itself stands. Empty otherwise.
    QString reloadAfterChange(const QStringList &expected, const QString &notice);
    // A list left behind by a failed reload is loaded again, quietly: the clerk was told already.
    void reloadIfBehind();

    BuyerView &m_view;
    BuyerRegister &m_register;
    Messenger &m_messenger;
    QString m_pickedId;         // empty at start; only a pick writes it
    bool m_namesBehind = false; // the list missed a reload after a committed change
};

} // namespace kpxml
