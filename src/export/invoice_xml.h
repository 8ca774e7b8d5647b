// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The invoice file that the invoicing client imports: one invoice of an export as an XML 1.0
// document in GBK, named after the buyer, the minute of writing and the invoice's number out of
// the export's total.

#include "export/export_mode.h"
#include "model/tax_rate.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace kpxml {

class Clock;
class SalesList;
struct InvoiceHeader;

// One invoice of an export: invoice number of count, holding the item rows firstRow
// to firstRow + rowCount - 1.
struct InvoicePage
{
    int number = 1;
    int count = 1;
    int rowCount = 0;
    int firstRow = 1;
};

// The whole file: the declaration <?xml version="1.0" encoding="GBK"?> and the tree under Kp,
// either with nothing between the tags or indented by two spaces per level with LF line breaks.
// Characters GBK cannot hold become character references. Throws ConversionError for a unit
// price or an amount that does not parse.
// Under per-line rates Dj and Je are divided by 1 + the row's rate and Slv is the rate as a
// decimal fraction; a rate that is not accepted throws kpxml::Error (the export's checks refuse
// it before any file is written).
QByteArray invoiceDocument(const SalesList &list, const InvoiceHeader &header,
                           const InvoicePage &page, bool indented,
                           TaxMode taxMode = TaxMode::Factor);

// "<buyer>-yyyyMMddhhmm第i页共n页.xml" with the buyer name made safe as a file name.
QString invoiceFileName(QStringView trimmedBuyer, const QDateTime &at, const InvoicePage &page);
// The day folder of manual mode, "yyyy年MM月dd日".
QString dayFolderName(const QDateTime &at);

// Writes one invoice file into `folder` (batch import) or into its day folder (manual import),
// making the folders it needs, and returns the file's path with the system's own separators, as
// the clerk sees it. The clock is read for the file name and again for the day folder. Throws
// kpxml::Error when the file cannot be written; nothing is left under the final name then.
QString writeInvoiceFile(const SalesList &list, const InvoiceHeader &header,
                         const InvoicePage &page, const QString &folder, ExportMode mode,
                         bool indented, const Clock &clock, TaxMode taxMode = TaxMode::Factor);

} // namespace kpxml
