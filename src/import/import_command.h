// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/sales_list.h"
#include "model/tax_rate.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace kpxml {

class Messenger;
class Sheet;

// What the import tells its caller while it runs: how far it is, when the list is replaced and
// which rows were copied, the progress of the copy. The window shows these; the command line
// and the benchmark use a silent view.
class ImportView
{
public:
    virtual ~ImportView() = default;

    virtual void setStatusText(const QString &text) = 0; // how far the import is, in words
    // Around the resize and the clearing of the list (what shows it must let go of it).
    virtual void listAboutToBeReset() = 0;
    virtual void listReset() = 0;
    // The cells of these rows were written (repaint them).
    virtual void rowsCopied(int firstRow, int lastRow) = 0;
    // The sheet has every column the program reads (13 or more): its columns are shown as such
    // a list's. Not called for a narrower sheet.
    virtual void allColumnsImported() = 0;
    virtual void showProgress(int maximum) = 0;
    virtual void setProgress(int position) = 0;
    virtual void hideProgress() = 0;
    // Lets the caller's pending events through. Called every few milliseconds of work, not per
    // cell.
    virtual void processEvents() = 0;
    // True once the user has given the import up; the copy then stops at its
    // next processEvents() with ImportCancelled.
    virtual bool cancelled() { return false; }
    // Runs `work`: reading the workbook and building the new list, which touch neither this view
    // nor the list it shows. Here by default; a window runs it on a worker thread, handles its
    // events meanwhile, and throws ImportCancelled when it was closed before the work ended.
    virtual void runAside(const std::function<void()> &work);
};

// A view with nothing to show: the command line, the benchmark and the fuzz targets.
class SilentImportView : public ImportView
{
public:
    void setStatusText(const QString &) override { }
    void listAboutToBeReset() override { }
    void listReset() override { }
    void rowsCopied(int, int) override { }
    void allColumnsImported() override { }
    void showProgress(int) override { }
    void setProgress(int) override { }
    void hideProgress() override { }
    void processEvents() override { }
};

struct ImportResult
{
    int rowCount = 0; // rows found, header row included
    int colCount = 0; // header cells found
    double total = 0; // sum of the item rows' amounts including tax
    // Per-line rates only: the sum of the item rows' amounts without tax at their own rates
    // (each rounded to double, as the export compares them), and the rows left out of it
    // because their rate could not be read.
    double totalWithoutTax = 0;
    int unreadableRates = 0;
    QString statusText; // the summary line, empty when there is no item row
};

// The import from opening the workbook to the summary: reads the active sheet of the workbook at
// `path`, counts it, sizes and fills `list`, and with at least one item row shows the summary in
// the status text and, when `messenger` is not null, in the "导入提示" box.
// Throws kpxml::Error (ConversionError for a cell or an amount that does not convert) after the
// progress display has been taken down; the list then keeps what the failure left in it.
// Under per-line rates the total without tax is the sum at each row's own rate; a rate that
// cannot be read does not stop the import (the export names it), the summary counts such rows.
ImportResult runImport(const QString &path, SalesList &list, ImportView &view, Messenger *messenger,
                       TaxMode taxMode = TaxMode::Factor);

// The same from an already read sheet.
ImportResult importSheet(const Sheet &sheet, SalesList &list, ImportView &view,
                         Messenger *messenger, TaxMode taxMode = TaxMode::Factor);

// The list an import is about to show, built apart from the one on the window: sizing 100,000
// rows and taking in the sheet's texts is most of the memory the copy touches for the first time.
struct PreparedList
{
    int rows = 0;                 // rows found, header row included
    int cols = 0;                 // header cells found
    SalesList list;               // rows x cols, every cell empty, the sheet's texts added
    std::uint32_t sharedBase = 0; // where the sheet's texts start among the list's
};

// Counts the sheet and builds its list. Throws kpxml::Error (ConversionError for a cell that
// does not convert) for what the import refuses before it changes anything.
PreparedList prepareList(const Sheet &sheet);

} // namespace kpxml
