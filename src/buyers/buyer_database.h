// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kpxml {

// One stored buyer. Every field is text; a field the store holds no value for reads as empty.
struct TBuyerRecord
{
    QString ID;     // the store's record key, as decimal text; never written by the program
    QString Gfmc;   // buyer name
    QString Gfsh;   // tax number
    QString Gfyhzh; // bank and account number
    QString Gfdzdh; // address and telephone
    QString Fhr;    // reviewer
    QString Skr;    // payee

    friend bool operator==(const TBuyerRecord &, const TBuyerRecord &) = default;
};

// The buyer register: the SQLite file beside the program with the table CustomerInfo. One
// instance holds one connection of its own from OpenDatabase until it is destroyed. The
// operations pass every name and ID as a bound value, run as one statement each (so nothing is
// left half-changed), and throw kpxml::Error with the store's own text when the store fails.
class TBuyerDatabase final
{
public:
    TBuyerDatabase();
    ~TBuyerDatabase();
    TBuyerDatabase(const TBuyerDatabase &) = delete;
    TBuyerDatabase &operator=(const TBuyerDatabase &) = delete;

    // Opens an existing register read-write; never creates the file or the table. Answers false
    // when the file is missing, is not an SQLite database or lacks CustomerInfo and its columns;
    // openError() then holds the store's text. The old Jet register also took a database
    // password; SQLite has none, so the DatabasePassword setting has nothing to carry over to.
    bool OpenDatabase(const QString &path);
    bool isOpen() const;
    QString openError() const;

    // Gfmc of every record, in the order of adding; a name stored twice appears twice.
    QStringList ListBuyerNames();
    // The first record (in the order of adding) whose Gfmc equals the name exactly; all fields
    // empty, ID included, when there is none.
    TBuyerRecord FindBuyerByName(const QString &name);
    // Adds a record with the six text fields; the store assigns a new ID (record.ID is ignored).
    void AppendBuyer(const TBuyerRecord &record);
    // Writes the six text fields into the record with that ID. Answers false, changing nothing,
    // when the text is empty, not a whole number, or names no record.
    bool UpdateBuyerById(const QString &id, const TBuyerRecord &record);
    int CountBuyersByName(const QString &name);
    void DeleteBuyersByName(const QString &name);

private:
    QString m_connectionName;
    QString m_openError;
};

} // namespace kpxml
