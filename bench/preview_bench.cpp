// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Times the export's preview on a 100,000-row list: working it out after a change of the limit
// or of the rate mode (against its floor, the review and the split it is made of), the e-invoice
// workbook's preview with every line's own checks (against the per-line rates preview), and painting
// the grid while scrolling through the list, with and without the preview. Given a workbook
// (scripts/make_bench_workbooks.py), also its import and the preview that follows it.
//
//   preview_bench [WORKBOOK]
//
// Prints the figures; asserts nothing. Build in Release; runs on the offscreen platform.

#include "bench_list.h"
#include "einvoice/einvoice_preview.h"
#include "einvoice/einvoice_rows.h"
#include "einvoice/einvoice_template.h"
#include "export/export_checks.h"
#include "export/export_preview.h"
#include "export/split.h"
#include "import/import_command.h"
#include "model/invoice_header.h"
#include "model/sales_columns.h"
#include "model/sales_list.h"
#include "ui/sales_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace kpxml;

namespace {

constexpr int Rows = 100000;
constexpr int Runs = 7;

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return 1000.0 * static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

struct Figures
{
    double wallMs; // median of the runs
    double cpuMs;  // median of the runs
};

// The machine is shared: the median of a few runs, wall time and the process's CPU time.
Figures measure(const std::function<void()> &work, int runs = Runs)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        const double c0 = cpuMs();
        t.start();
        work();
        wall.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - c0);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

void print(const char *what, const Figures &f, const QString &note = {})
{
    std::printf("  %-44s %7.1f ms wall %7.1f ms CPU  %s\n", what, f.wallMs, f.cpuMs,
                qPrintable(note));
}

InvoiceHeader header(const char *limit)
{
    InvoiceHeader h;
    h.buyerName = QStringLiteral("甲公司");
    h.limitText = QString::fromLatin1(limit);
    return h;
}

void previewFigures(const SalesList &list)
{
    for (const TaxMode mode : {TaxMode::Factor, TaxMode::PerLineRates}) {
        std::printf("%s\n", mode == TaxMode::Factor ? "factor 1.17" : "per-line rates");
        for (const char *limit : {"10000", "100000", "1000000", "10000000"}) {
            const InvoiceHeader h = header(limit);
            ExportPreview preview;
            const Figures whole = measure([&] { preview = previewExport(list, h, mode); });
            ExportReview review;
            const Figures reviewOnly = measure([&] { review = reviewExport(list, h, mode); });
            const Figures splitOnly =
                measure([&] { (void)splitInvoices(review.amounts, review.limit); });
            std::printf(" limit %s: %s\n", limit, qPrintable(preview.summaryLine()));
            print("preview (review + lookups)", whole);
            print("  of it: the export's review", reviewOnly);
            print("  of it: the split alone", splitOnly);
        }
    }
}

// Frame times while scrolling: a wheel's steps of 3 rows from the top, then jumps across the
// whole list as a dragged scroll bar gives them.
void paintFigures(const SalesList &list, bool withPreview)
{
    SalesGrid grid(list);
    grid.resize(984, 404);
    grid.setReadColumnWidths();
    if (withPreview)
        grid.setPreview(std::make_shared<const ExportPreview>(
            previewExport(list, header("100000"), TaxMode::Factor)));
    grid.show();
    QImage frame(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = grid.verticalScrollBar();

    std::vector<double> times;
    const auto paintAt = [&](int value) {
        bar->setValue(value);
        QElapsedTimer t;
        t.start();
        grid.viewport()->render(&frame);
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    };
    for (int step = 0; step < 300; ++step)
        paintAt(step * 3);
    for (int step = 0; step <= 300; ++step)
        paintAt(bar->maximum() / 300 * step);
    std::sort(times.begin(), times.end());
    std::printf("  %-44s median %5.2f ms, 95th %5.2f ms, worst %5.2f ms per frame (%zu frames)\n",
                withPreview ? "grid with the preview" : "grid without the preview",
                times[times.size() / 2], times[times.size() * 95 / 100], times.back(),
                times.size());
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const SalesList list = bench::makeBenchList(Rows);
    std::printf("%d item rows\n", Rows);
    previewFigures(list);

    std::printf("every row over the limit 10000 (a mark on each)\n");
    const SalesList over = bench::makeBenchList(Rows, "20000");
    print("preview", measure([&] { (void)previewExport(over, header("10000"), TaxMode::Factor); }),
          previewExport(over, header("10000"), TaxMode::Factor).summaryLine());

    // The workbook's preview adds each line's checks against the platform's template to the
    // per-line rates preview: once with every line taken (no unit price, so the platform computes
    // it) and once with every line refused (1.17 × the quantity is not the amount).
    std::printf("e-invoice workbook, limit 100000, the platform's template\n");
    const einvoice::Template workbookTemplate =
        einvoice::loadCheckedTemplate(QString::fromUtf8(KPXML_BENCH_TEMPLATE));
    const einvoice::Layout layout = einvoice::checkedLayout(workbookTemplate);
    SalesList taken = list;
    for (int r = 1; r <= Rows; ++r)
        taken.setCell(Column::Price, r, QString());
    const Figures floor =
        measure([&] { (void)previewExport(taken, header("100000"), TaxMode::PerLineRates); });
    print("per-line rates preview (the floor)", floor);
    for (const auto &[what, rows] : {std::pair("every line taken", &std::as_const(taken)),
                                     std::pair("every line refused", &list)}) {
        ExportPreview preview;
        const Figures f = measure([&] {
            preview = einvoice::previewEinvoiceExport(*rows, header("100000"),
                                                      einvoice::InvoiceKind::Ordinary, layout);
        });
        print(what, f,
              QStringLiteral("%1 x the floor; %2")
                  .arg(f.cpuMs / floor.cpuMs, 0, 'f', 2)
                  .arg(preview.summaryLine()));
    }
    // As the clerk types in a buyer field or changes the invoice kind, the window checks the
    // header again against the rows it checked last, without reading them again.
    const ExportPreview lines = einvoice::previewEinvoiceLines(taken, header("100000"), layout);
    ExportPreview rechecked;
    const Figures keystroke = measure([&] {
        rechecked = einvoice::withInvoiceRefusal(lines, header("100000"),
                                                 einvoice::InvoiceKind::Special, layout, {});
    });
    print("header checked again (one keystroke)", keystroke,
          QStringLiteral("%1 x the floor; %2")
              .arg(keystroke.cpuMs / floor.cpuMs, 0, 'f', 4)
              .arg(rechecked.summaryLine()));

    std::printf("painting while scrolling (984 x 404 grid)\n");
    paintFigures(list, false);
    paintFigures(list, true);

    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        std::printf("import of %s\n", argv[i]);
        SalesList imported;
        SilentImportView view;
        const Figures import =
            measure([&] { (void)runImport(path, imported, view, nullptr, TaxMode::Factor); }, 3);
        const Figures after =
            measure([&] { (void)previewExport(imported, header("100000"), TaxMode::Factor); }, 3);
        print("import", import);
        print("preview after it", after,
              QStringLiteral("(+%1 % of the import)")
                  .arg(100.0 * after.cpuMs / import.cpuMs, 0, 'f', 1));
    }
    return 0;
}
