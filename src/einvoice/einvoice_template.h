// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The e-invoice platform's batch-issue workbook as the clerk downloaded it. The platform refuses
// outdated templates, so kpxml never ships or re-creates one: it reads the clerk's own copy once per
// export and fills copies of it. Sheets are found by name and columns by their row-3 header text,
// never by position, so that a new version with moved columns still works.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

namespace kpxml::einvoice {

// The two sheets kpxml fills; every other part of the template is copied unchanged.
enum class TemplateSheet {
    Invoices, // "1-发票基本信息": one row per invoice
    Lines     // "2-发票明细信息": one row per goods line
};

struct TemplateColumn
{
    QString header;               // row 3's text with line breaks and surrounding blanks removed
    int index = -1;               // 0-based column (A is 0)
    std::optional<int> maxLength; // the "限N字符" of row 2, in characters, when row 2 gives one
    // The values the column's drop-down (data validation of type list over the data rows) allows,
    // in the template's order; empty when the column has no drop-down.
    QStringList allowedValues;
};

class Template
{
public:
    // Reads and checks the template at `path`. Throws kpxml::Error with a message for the clerk
    // that names the file and what is wrong: not an .xlsx or unreadable, larger than a sane cap,
    // a sheet missing (named), data already in row 4 or below (a filled file picked as template).
    static Template load(const QString &path);
    // The same for a template already in memory; `path` only names it (path() and messages).
    static Template fromBytes(const QByteArray &bytes, const QString &path);

    const QString &path() const;
    // The column whose header is `header` (compared after removing line breaks and surrounding
    // blanks), or nullptr when the sheet has none.
    const TemplateColumn *column(TemplateSheet sheet, QStringView header) const;

    // What the workbook writer needs of the package; the reader's own business otherwise.
    struct Parts;
    const Parts &parts() const { return *m_parts; }

private:
    explicit Template(std::shared_ptr<const Parts> parts);
    std::shared_ptr<const Parts> m_parts; // shared: a Template is cheap to copy
};

} // namespace kpxml::einvoice
