// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/import_command.h"

#include "import/cell_text.h"
#include "import/sheet.h"
#include "model/error.h"
#include "model/messenger.h"
#include "model/number.h"
#include "model/sales_columns.h"
#include "model/sales_list.h"
#include "model/text_rules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace kpxml {

namespace {

// A hostile sheet can claim a million rows in column A and 16,384 captions in row 1 with only a
// million cells stored; the list would then need 17 billion cells. 2^24 cells cover a full-height
// sheet of 16 columns.
constexpr qint64 MaxListCells = qint64(1) << 24;
constexpr qint64 EventIntervalMs = 10;
constexpr int CellsPerClockCheck = 64;
// Room made in the list's texts per cell before the copy, beside the sheet's texts: enough for
// the numbers of a typical list, so that its texts are not moved while they grow. Untouched room
// costs address space only.
constexpr int ReservedCharsPerCell = 8;

// A cell counts as present when its text is not the empty string (a blank text counts).
bool hasText(const CellValue &v, int row, int col, const Sheet &sheet)
{
    switch (v.kind) {
    case CellKind::Empty:
        return false;
    case CellKind::Text:
        return !v.text.isEmpty();
    case CellKind::Error:
    case CellKind::MissingValue:
        return !cellText(v, row, col, sheet.name).isEmpty(); // throws, naming the cell
    default:
        return true; // a number, a boolean or a date always gives some text
    }
}

QString rowStatus(int row)
{
    return QStringLiteral("正在导入第") + QString::number(row) + QStringLiteral("行");
}

[[noreturn]] void throwBadAmount(const Sheet &sheet, int row, QStringView text)
{
    const QString cell = cellName(row, Column::Amount);
    const QString caption = columnCaption(Column::Amount);
    if (trimmedView(text).isEmpty())
        throw ConversionError(
            QStringLiteral("工作表“%1”第%2行的%3（单元格%4）是空的，不是有效的数字。")
                .arg(sheet.name, QString::number(row), caption, cell));
    throw ConversionError(
        QStringLiteral("工作表“%1”第%2行的%3（单元格%4）“%5”不是有效的数字。")
            .arg(sheet.name, QString::number(row), caption, cell, text.toString()));
}

// Sums of the item rows' amounts as the summary shows them.
struct Totals
{
    double withTax = 0;
    double withoutTaxAtRates = 0;
    int unreadableRates = 0;
};

// Copies the counted block of the sheet into the list, row by row, and sums the item rows'
// amounts. Keeps the window alive every few milliseconds rather than after every cell:
// letting events through per cell would cost more than the copy itself. With `release` (the
// sheet itself, when nothing reads it afterwards) the cells copied are given back meanwhile, so
// that the sheet's cells and the list's are not held at once.
Totals copyCells(const Sheet &sheet, SalesList &list, std::uint32_t sharedBase, ImportView &view,
                 int rows, int cols, TaxMode taxMode, Sheet *release)
{
    const QString sep = decimalSeparator();
    const QStringView sheetText = sheet.textPool();
    QString number;
    Totals totals;
    double &sum = totals.withTax;
    // What the summary reads of each item row is read once: the list's records are completed
    // from it when an export or the preview first asks for them, without reading it again.
    const std::size_t items = static_cast<std::size_t>(std::max(rows - 1, 0));
    LargeVector<Figure> amounts;
    amounts.reserve(items);
    LargeVector<RateCell> rates;
    if (taxMode == TaxMode::PerLineRates)
        rates.reserve(items);
    bool amountRead = false; // this row's amount stands last in amounts
    int position = 0;
    int firstUnreported = 0;
    int sinceClockCheck = 0;
    int r = 0;
    QElapsedTimer clock;
    clock.start();

    const auto report = [&] {
        if (r != 0)
            view.setStatusText(rowStatus(r));
        view.rowsCopied(firstUnreported, std::min(r, rows - 1));
        firstUnreported = r;
        view.setProgress(position);
    };

    try {
        Sheet::RowWalker walker(sheet);
        for (; r < rows; ++r) {
            Sheet::RowCursor cursor = walker.row(r);
            for (int c = 0; c < cols; ++c) {
                const CellValue v = cursor.next(c);
                if (v.kind == CellKind::Text) {
                    list.setSharedCell(
                        c, r,
                        sharedBase + static_cast<std::uint32_t>(v.text.data() - sheetText.data()),
                        static_cast<std::uint32_t>(v.text.size()));
                } else if (v.kind == CellKind::Number) {
                    numberText(v.number, sep, number); // the locale looked up once, one buffer
                    list.setCell(c, r, number);
                } else if (v.kind != CellKind::Empty) {
                    list.setCell(c, r, cellText(v, r, c, sheet.name));
                }
                ++position;
                if (r != 0 && c == Column::Amount) {
                    // The amount is read from the text just written, as the list shows it and
                    // the export takes it.
                    const Figure &amount = amounts.emplace_back(readAmount(list, r, sep));
                    amountRead = true;
                    if (!amount.hasValue())
                        throwBadAmount(sheet, r, list.cellView(c, r));
                    sum = static_cast<double>(static_cast<Extended>(sum) + amount.value());
                    // A total beyond the range of a double would show as "INF" in the summary.
                    if (!std::isfinite(sum))
                        throw Error(QStringLiteral("工作表“%1”第%2行：%3的合计超出了可计算的范围。")
                                        .arg(sheet.name, QString::number(r),
                                             columnCaption(Column::Amount)));
                }
                if (r != 0 && c == cols - 1) {
                    // The rate may stand right of the amount: it is read once the row is whole.
                    if (!amountRead)
                        amounts.emplace_back(readAmount(list, r, sep));
                    if (taxMode == TaxMode::PerLineRates) {
                        const RateCell &rate = rates.emplace_back(readRate(list, r, sep));
                        if (rate.rate)
                            totals.withoutTaxAtRates += static_cast<double>(withoutTaxAt(
                                amountRead ? amounts.back().value() : Extended(0), *rate.rate));
                        else
                            ++totals.unreadableRates;
                    }
                    amountRead = false;
                }
                if (++sinceClockCheck == CellsPerClockCheck) {
                    sinceClockCheck = 0;
                    if (clock.elapsed() >= EventIntervalMs) {
                        if (release)
                            release->releaseRowsAbove(r);
                        report();
                        view.processEvents();
                        if (view.cancelled())
                            throw ImportCancelled();
                        clock.restart();
                    }
                }
            }
        }
    } catch (...) {
        // What the user sees after a failure: the row that failed and the cells copied so far.
        report();
        throw;
    }
    --r; // the last row copied
    if (rows > 0)
        report();
    if (amounts.size() == items)
        list.setImportedValues(std::move(amounts), std::move(rates));
    return totals;
}

// Shows the prepared list in place of the earlier one, fills it from the sheet and sums it up.
ImportResult showPrepared(const Sheet &sheet, PreparedList prepared, SalesList &list,
                          ImportView &view, Messenger *messenger, TaxMode taxMode,
                          Sheet *release = nullptr)
{
    ImportResult result;
    const int rows = result.rowCount = prepared.rows;
    const int cols = result.colCount = prepared.cols;

    view.listAboutToBeReset();
    // Every cell of the earlier list goes, whatever its content: should the copy stop half-way,
    // no cell of an earlier list may stand beside the new one (even when the earlier list's first
    // cell was blank).
    list = std::move(prepared.list);
    view.listReset();
    if (cols >= ReadColumnCount)
        view.allColumnsImported();

    view.showProgress(rows * cols);
    try {
        const Totals totals =
            copyCells(sheet, list, prepared.sharedBase, view, rows, cols, taxMode, release);
        result.total = totals.withTax;
        result.totalWithoutTax = totals.withoutTaxAtRates;
        result.unreadableRates = totals.unreadableRates;
    } catch (...) {
        view.hideProgress();
        throw;
    }
    view.hideProgress();

    if (rows <= 1)
        return result;
    const QString n = QString::number(rows - 1);
    if (taxMode == TaxMode::Factor)
        result.totalWithoutTax =
            static_cast<double>(withoutTax(static_cast<Extended>(result.total)));
    const QString withoutTaxText = taxMode == TaxMode::Factor
        ? format3(withoutTax(static_cast<Extended>(result.total)))
        : format3(static_cast<Extended>(result.totalWithoutTax));
    const QString withTaxText = format3(static_cast<Extended>(result.total));
    // Rows whose rate could not be read are not in the total without tax; the user must know.
    const QString unreadable = result.unreadableRates == 0
        ? QString()
        : QStringLiteral("其中%1行的税率无法识别，未计入不含税总金额").arg(result.unreadableRates);
    result.statusText = QStringLiteral("已导入") + n + QStringLiteral("行，总金额") + withoutTaxText
        + QStringLiteral("(不含税)/") + withTaxText + QStringLiteral("(含税)元");
    if (!unreadable.isEmpty())
        result.statusText += u'，' + unreadable;
    view.setStatusText(result.statusText);
    if (messenger) {
        QStringList lines{QStringLiteral("Excel数据导入完成！共计") + n + QStringLiteral("行;"),
                          QStringLiteral("不含税总金额为：") + withoutTaxText
                              + QStringLiteral("元"),
                          QStringLiteral("含税总金额为：") + withTaxText + QStringLiteral("元")};
        if (taxMode == TaxMode::PerLineRates)
            lines.append(perLineRatesSummaryLine());
        if (!unreadable.isEmpty())
            lines.append(unreadable + QStringLiteral("（导出时会指出这些行）"));
        lines.append(QStringLiteral("请核对！"));
        messenger->messageBox(joinLines(lines), QStringLiteral("导入提示"),
                              MessageIcon::Information, MessageButtons::Ok);
    }
    return result;
}

} // namespace

PreparedList prepareList(const Sheet &sheet)
{
    PreparedList prepared;
    int &rows = prepared.rows;
    int &cols = prepared.cols;
    for (Sheet::RowWalker walker(sheet);
         rows < Sheet::MaxRows && hasText(walker.row(rows).next(0), rows, 0, sheet);)
        ++rows;
    for (Sheet::RowCursor header = Sheet::RowWalker(sheet).row(0);
         cols < Sheet::MaxCols && hasText(header.next(cols), 0, cols, sheet);)
        ++cols;
    if (qint64(rows) * cols > MaxListCells)
        throw Error(
            QStringLiteral("工作表“%1”有%2行、%3列，共%4个单元格，超过了程序能导入的%5个单元格。")
                .arg(sheet.name, QString::number(rows), QString::number(cols),
                     QString::number(qint64(rows) * cols), QString::number(MaxListCells)));

    prepared.list.resetTo(cols, rows);
    // The list shares the sheet's texts, without a copy; a text cell then takes its place in
    // them, however many cells hold the same shared string. Numbers are written to the list's
    // own texts, one by one.
    prepared.list.reserveText(std::size_t(ReservedCharsPerCell) * static_cast<std::size_t>(rows)
                              * static_cast<std::size_t>(cols));
    prepared.sharedBase = prepared.list.shareTexts(sheet.sharedTextPool());
    return prepared;
}

ImportResult importSheet(const Sheet &sheet, SalesList &list, ImportView &view,
                         Messenger *messenger, TaxMode taxMode)
{
    return showPrepared(sheet, prepareList(sheet), list, view, messenger, taxMode);
}

void ImportView::runAside(const std::function<void()> &work)
{
    work();
}

ImportResult runImport(const QString &path, SalesList &list, ImportView &view, Messenger *messenger,
                       TaxMode taxMode)
{
    std::unique_ptr<Sheet> sheet;
    std::optional<PreparedList> prepared;
    // A window shows read progress meanwhile, and takes it down itself should this fail.
    view.runAside([&] {
        sheet = readActiveSheet(path);
        prepared.emplace(prepareList(*sheet));
    });
    try {
        // Nothing reads the sheet's cells after the copy: they are given back as it goes.
        return showPrepared(*sheet, std::move(*prepared), list, view, messenger, taxMode,
                            sheet.get());
    } catch (const ListFullError &e) {
        view.hideProgress(); // a reading view may show progress before the sheet is counted
        throw Error(
            QStringLiteral("文件“%1”：%2").arg(QDir::toNativeSeparators(path), e.message()));
    } catch (...) {
        view.hideProgress();
        throw;
    }
}

} // namespace kpxml
