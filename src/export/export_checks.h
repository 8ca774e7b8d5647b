// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/split.h"
#include "model/messenger.h"
#include "model/tax_rate.h"

#include <QString>

#include <optional>
#include <vector>

namespace kpxml {

class SalesList;
struct InvoiceHeader;

// One reason the export stops, with the message the export shows for it, word for word.
struct ExportFinding
{
    enum class Kind {
        BuyerNameMissing, // then the buyer name is marked as missing
        ListMissing,
        CaptionsWrong,
        NotANumber, // an amount or a flag that does not parse
        OverLimit,
        PolicyFlag,
        ZeroRateFlag,
        BadTaxRate,       // per-line rates only
        BadCommodityCode, // per-line rates only
        EinvoiceLine,     // a row the e-invoice platform's workbook cannot take
    };
    enum class Shown {
        MessageBox,     // with title, icon and OK
        PlainMessage,   // OK only, no icon, the program's title
        ConversionError // ends the command as an error; the error box shows the text
    };

    Kind kind = Kind::ListMissing;
    Shown shown = Shown::MessageBox;
    QString text;
    QString title;                        // message boxes only
    MessageIcon icon = MessageIcon::None; // message boxes only
    int row = -1;                         // the item row; -1 for the header and the list as a whole
    int col =
        -1; // the column the message is about (for the captions the first that differs); -1 when none
    // The export points at cell (col, row) and keeps the text in sight as the problem.
    bool marksCell = false;
};

// Everything the export decides before it asks where to write: what would stop it and, when
// nothing would, the invoices. A pure computation over the list, the header and the mode: it
// shows nothing and writes nothing, so that it can also be shown before an export.
struct ExportReview
{
    // In the order the export meets them: buyer name, list present, captions, then for each item
    // row its first failing check. The export shows the first and stops. A list that is missing
    // or has wrong captions gives no row findings.
    std::vector<ExportFinding> findings;

    // The limit every row and every invoice stays strictly below, and the amounts compared with
    // it: tax-included (the limit times 1.17) under the factor; without tax (the limit itself)
    // under per-line rates.
    double limit = 0;
    double total = 0;            // the total of the compared amounts of the rows without a finding
    std::vector<double> amounts; // item rows 1, 2, ...; filled only when no row has a finding

    // When no row and neither the list nor its captions have a finding; a missing buyer name
    // does not matter to it.
    std::optional<InvoiceSplit> split;

    // Unit prices (column 4) that do not parse. The checks do not read them: such a row stops the
    // export only when its invoice is written, with this error, after the files of the invoices
    // before it. Listed so that a look before the export can warn of them; the export ignores it.
    std::vector<ExportFinding> failuresWhileWriting;
};

// The columns whose captions the export tests and finds different, in column order.
std::vector<int> wrongCaptionColumns(const SalesList &list);

// "购方名称不能为空": the review's first finding when the header has no buyer name.
const QString &buyerNameMissingText();

// The checks that follow the confirmation. Under per-line rates each row's rate (column 6) must
// be an accepted rate and a commodity code (column 7) at most 19 digits, and the amounts
// compared with the limit are the amounts without tax at the row's rate.
// Throws ConversionError only for a limit text that is not a number (the window and the command
// line offer only numeric limits).
ExportReview reviewExport(const SalesList &list, const InvoiceHeader &header, TaxMode mode);

} // namespace kpxml
