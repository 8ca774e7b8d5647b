// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How an export's invoices are laid into workbooks: the platform issues at most 2,000 goods lines
// from one upload reliably, so a file holds at most that many, and an invoice is never cut.

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <vector>

namespace kpxml::einvoice {

inline constexpr int MaxLinesPerFile = 2000;

// The invoices [firstInvoice, firstInvoice + invoiceCount) and their lines
// [firstLine, firstLine + lineCount), counted from 0.
struct FileShare
{
    int firstInvoice = 0;
    int invoiceCount = 0;
    int firstLine = 0;
    int lineCount = 0;
    friend bool operator==(const FileShare &, const FileShare &) = default;
};

// Consecutive invoices fill a file while their lines fit; the next invoice opens the next file.
// No invoices give no files. Throws Refusal for an invoice of more than `maxLines` lines, naming
// it and asking for a lower limit.
std::vector<FileShare> shareIntoFiles(const std::vector<int> &linesPerInvoice,
                                      int maxLines = MaxLinesPerFile);

// "<buyer>-数电批量开票-yyyyMMddHHmmsszzz-第02个共12个.xlsx": the buyer as a safe file name, the
// export's moment to the millisecond, the file's number padded to the width of the total, so
// that the files of one export sort in order and a later export never takes an earlier name.
QString workbookFileName(QStringView trimmedBuyer, const QDateTime &exportTime, int number,
                         int total);

} // namespace kpxml::einvoice
