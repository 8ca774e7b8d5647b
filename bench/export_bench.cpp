// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Times the export of a 100,000-row sales list held in memory: the checks and the split on their
// own, building the invoice documents in memory, and the whole command with its files written
// into a temporary folder. Prints the figures; asserts nothing.

#include "bench_list.h"
#include "export/export_checks.h"
#include "export/export_command.h"
#include "export/invoice_xml.h"
#include "export/split.h"
#include "model/clock.h"
#include "model/invoice_header.h"
#include "model/messenger.h"
#include "model/sales_columns.h"
#include "model/sales_list.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace kpxml;

namespace {

constexpr int Rows = 100000;

class YesMessenger final : public Messenger
{
public:
    // Yes to the confirmation, then m_mode to the mode question.
    Answer ask(Question question, const QString &, const QString &) override
    {
        return question == Question::ExportMode ? m_mode : Answer::Yes;
    }
    Answer messageBox(const QString &, const QString &, MessageIcon, MessageButtons) override
    {
        return Answer::Ok;
    }
    void plainMessage(const QString &) override { }
    void errorBox(const QString &) override { }
    Answer m_mode = Answer::No; // automatic mode: one folder, no day folder
};

// Wall time and the process's CPU time: on a shared machine the wall time mostly measures the
// neighbours, the CPU time what the export itself costs.
class Stopwatch
{
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = std::clock();
    }
    QString figures() const
    {
        const double cpuMs = 1000.0 * static_cast<double>(std::clock() - m_cpu) / CLOCKS_PER_SEC;
        return QStringLiteral("%1 ms wall, %2 ms CPU")
            .arg(static_cast<double>(m_wall.nsecsElapsed()) / 1e6, 8, 'f', 1)
            .arg(cpuMs, 8, 'f', 1);
    }

private:
    QElapsedTimer m_wall;
    std::clock_t m_cpu = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const SalesList list = bench::makeBenchList(Rows);
    const SystemClock clock;
    YesMessenger messenger;
    SilentExportView view;

    for (const TaxMode mode : {TaxMode::Factor, TaxMode::PerLineRates})
        for (const char *limit : {"100000", "10000000"}) {
            InvoiceHeader header;
            header.buyerName = QStringLiteral("甲公司");
            header.limitText = QString::fromLatin1(limit);

            Stopwatch t;
            const InvoiceSplit split = *reviewExport(list, header, mode).split;
            const QString checkTime = t.figures();

            t.restart();
            qsizetype bytes = 0;
            InvoicePage page{1, split.invoiceCount, 0, 1};
            for (int i = 0; i < split.invoiceCount; ++i) {
                page.number = i + 1;
                page.rowCount = split.rowsPerInvoice[static_cast<std::size_t>(i)];
                bytes += invoiceDocument(list, header, page, false, mode).size();
                page.firstRow += page.rowCount;
            }
            const QString buildTime = t.figures();

            QTemporaryDir dir;
            t.restart();
            const ExportResult result =
                runExport(list, header, ExportSettings{ProgramFolder(dir.path()), false, mode},
                          clock, messenger, view);
            const QString runTime = t.figures();

            std::printf("%s, limit %-8s %d rows -> %d invoices\n",
                        mode == TaxMode::Factor ? "factor 1.17" : "per-line rates", limit, Rows,
                        split.invoiceCount);
            std::printf("  checks + split:                  %s\n", qPrintable(checkTime));
            std::printf("  build documents in memory:       %s (%.1f MB GBK)\n",
                        qPrintable(buildTime), static_cast<double>(bytes) / 1e6);
            std::printf("  whole export with files written: %s (%lld files)\n", qPrintable(runTime),
                        static_cast<long long>(result.files.size()));
        }
    return 0;
}
