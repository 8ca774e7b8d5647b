// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kpxml {

class Messenger;
class TBuyerDatabase;

// The buyer fields of the window that a pick fills and the buttons store (the name is ComboBox2).
enum class BuyerField {
    Edit3, // tax number, Gfsh
    Edit4, // bank account, Gfyhzh
    Edit5, // address and phone, Gfdzdh
    Edit7, // reviewer, Fhr
    Edit8, // payee, Skr
};

// What the buyer commands read and change in the window. Texts are handed over untrimmed.
class BuyerView
{
public:
    virtual ~BuyerView() = default;

    virtual QString comboText() const = 0;                      // ComboBox2's edit text
    virtual void setComboText(const QString &text) = 0;
    // Replaces ComboBox2's list with the names, in this order; the edit text must survive
    // unchanged (QComboBox::clear() would empty it).
    virtual void replaceComboItems(const QStringList &names) = 0;
    virtual QString fieldText(BuyerField field) const = 0;
    virtual void setFieldText(BuyerField field, const QString &text) = 0;
    // Label2 back to the normal window text colour, undoing the export check's red mark.
    virtual void setLabel2ColourNormal() = 0;
};

// The buyer editing commands of the main window: reload the list, pick, save, modify, delete.
// Holds gGfInfoNo, the ID of the record found at the last pick, which only modify uses. Store
// errors are not caught: they end the command (no success message, no reload) and reach the
// caller as kpxml::Error for the error box.
class BuyerEditor final
{
public:
    BuyerEditor(BuyerView &view, TBuyerDatabase &database, Messenger &messenger);
    BuyerEditor(const BuyerEditor &) = delete;
    BuyerEditor &operator=(const BuyerEditor &) = delete;

    void ComboBox2FreshItems(); // reload the list of names
    void ComboBox2Select();     // a pick: the combo's text already holds the picked item
    void Button3Click();        // save as a new buyer
    void Button7Click();        // write into the buyer last picked
    void Button4Click();        // delete every buyer of the shown name

    const QString &gGfInfoNo() const { return m_gGfInfoNo; }

private:
    BuyerView &m_view;
    TBuyerDatabase &m_database;
    Messenger &m_messenger;
    QString m_gGfInfoNo; // empty at start; only a pick writes it
};

} // namespace kpxml
