// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/einvoice_files.h"

#include "einvoice/einvoice_rows.h"
#include "export/safe_name.h"

namespace kpxml::einvoice {

// Lays invoices into files in order and names the files. A running line count gives each file its
// start, so the shares follow one another without gaps. With a limit of 2000, invoices of 1500,
// 400 and 200 lines give {0, 2, 0, 1900} and {2, 1, 1900, 200}.
std::vector<FileShare> shareIntoFiles(const std::vector<int> &linesPerInvoice, int maxLines)
{
    std::vector<FileShare> files;
    int line = 0;
    for (std::size_t i = 0; i < linesPerInvoice.size(); ++i) {
        const int lines = linesPerInvoice[i];
        if (lines > maxLines)
            throw Refusal(QStringLiteral("第%1份发票有%2条明细，数电发票的批量开具文件每份最多%3条"
                                         "明细，请选择较低的发票限额后重新导出")
                              .arg(QString::number(i + 1), QString::number(lines),
                                   QString::number(maxLines)));
        // A new share starts with zero counts and is filled just below; the check above ensures
        // that the invoice fits in it.
        if (files.empty() || files.back().lineCount + lines > maxLines)
            files.push_back({static_cast<int>(i), 0, line, 0});
        files.back().invoiceCount += 1;
        files.back().lineCount += lines;
        line += lines;
    }
    return files;
}

QString workbookFileName(QStringView trimmedBuyer, const QDateTime &exportTime, int number,
                         int total)
{
    // A total of 12 has two digits, so file 2 is written "02".
    const int width = static_cast<int>(QString::number(total).size());
    return safeNameComponent(trimmedBuyer) + QStringLiteral("-数电批量开票-")
        + exportTime.toString(QStringLiteral("yyyyMMddHHmmsszzz"))
        + QStringLiteral("-第%1个共%2个.xlsx").arg(number, width, 10, QChar(u'0')).arg(total);
}

} // namespace kpxml::einvoice
