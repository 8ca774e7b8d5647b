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

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kpxml {

namespace {

// Column widths in pixels for a sheet of 13 columns or more (columns 0..12).
const QList<int> WideColumnWidths = {113, 118, 40, 40, 75, 72, 37, 60, 80, 107, 72, 80, 46};
// A hostile sheet can claim a million rows in column A and 16,384 captions in row 1 with only a
// million cells stored; the grid would then need 17 billion cells. 2^24 cells cover a full-height
// sheet of 16 columns.
constexpr qint64 MaxGridCells = qint64(1) << 24;
constexpr qint64 EventIntervalMs = 10;
constexpr int CellsPerClockCheck = 64;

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
        throw ConversionError(QStringLiteral("工作表“%1”第%2行的%3（单元格%4）是空的，不是有效的数字。")
                                  .arg(sheet.name, QString::number(row), caption, cell));
    throw ConversionError(QStringLiteral("工作表“%1”第%2行的%3（单元格%4）“%5”不是有效的数字。")
                              .arg(sheet.name, QString::number(row), caption, cell, text.toString()));
}

// Copies the counted block of the sheet into the list, row by row, and returns the sum of the
// item rows' amounts. Keeps the window alive every few milliseconds rather than after every cell:
// letting events through per cell would cost more than the copy itself.
double copyCells(const Sheet &sheet, TSalesList &list, ImportView &view, int rows, int cols)
{
    const QString sep = decimalSeparator();
    double sum = 0;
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
        for (; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const CellValue v = sheet.cell(r, c);
                if (v.kind == CellKind::Text)
                    list.setCell(c, r, v.text);
                else if (v.kind == CellKind::Number)
                    list.setCell(c, r, numberText(v.number, sep)); // the locale looked up once
                else if (v.kind != CellKind::Empty)
                    list.setCell(c, r, cellText(v, r, c, sheet.name));
                ++position;
                if (r != 0 && c == Column::Amount) {
                    // The amount is read back from the text just written, as the grid shows it.
                    const QStringView text = list.cellView(c, r);
                    const auto amount = tryParseExtended(trimmedView(text), sep);
                    if (!amount)
                        throwBadAmount(sheet, r, text);
                    sum = static_cast<double>(static_cast<Extended>(sum) + *amount);
                    // A total beyond the range of a double would show as "INF" in the summary.
                    if (!std::isfinite(sum))
                        throw Error(QStringLiteral("工作表“%1”第%2行：%3的合计超出了可计算的范围。")
                                        .arg(sheet.name, QString::number(r), columnCaption(Column::Amount)));
                }
                if (++sinceClockCheck == CellsPerClockCheck) {
                    sinceClockCheck = 0;
                    if (clock.elapsed() >= EventIntervalMs) {
                        report();
                        view.processEvents();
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
    return sum;
}

} // namespace

ImportResult importSheet(const Sheet &sheet, TSalesList &list, ImportView &view, Messenger *messenger)
{
    ImportResult result;
    int &rows = result.rowCount;
    int &cols = result.colCount;
    while (rows < Sheet::MaxRows && hasText(sheet.cell(rows, 0), rows, 0, sheet))
        ++rows;
    while (cols < Sheet::MaxCols && hasText(sheet.cell(0, cols), 0, cols, sheet))
        ++cols;
    if (qint64(rows) * cols > MaxGridCells)
        throw Error(QStringLiteral("工作表“%1”有%2行、%3列，共%4个单元格，超过了程序能导入的%5个单元格。")
                        .arg(sheet.name, QString::number(rows), QString::number(cols),
                             QString::number(qint64(rows) * cols), QString::number(MaxGridCells)));

    view.listAboutToBeReset();
    // Rows, then columns, then every cell emptied whatever the earlier content: should the copy
    // stop half-way, no cell of an earlier list may stand beside the new one (even when the
    // earlier list's first cell was blank).
    list.resetTo(cols, rows);
    view.listReset();
    if (cols > 12)
        view.setColumnWidths(WideColumnWidths);

    view.showProgress(rows * cols);
    try {
        result.total = copyCells(sheet, list, view, rows, cols);
    } catch (...) {
        view.hideProgress();
        throw;
    }
    view.hideProgress();

    if (rows <= 1)
        return result;
    const QString n = QString::number(rows - 1);
    const QString withoutTaxText = format3(withoutTax(static_cast<Extended>(result.total)));
    const QString withTaxText = format3(static_cast<Extended>(result.total));
    result.statusText = QStringLiteral("已导入") + n + QStringLiteral("行，总金额") + withoutTaxText
                        + QStringLiteral("(不含税)/") + withTaxText + QStringLiteral("(含税)元");
    view.setStatusText(result.statusText);
    if (messenger) {
        const QString text = joinLines({QStringLiteral("Excel数据导入完成！共计") + n + QStringLiteral("行;"),
                                        QStringLiteral("不含税总金额为：") + withoutTaxText + QStringLiteral("元"),
                                        QStringLiteral("含税总金额为：") + withTaxText + QStringLiteral("元"),
                                        QStringLiteral("请核对！")});
        messenger->messageBox(text, QStringLiteral("导入提示"), MessageIcon::Information, MessageButtons::Ok);
    }
    return result;
}

ImportResult runImport(const QString &path, TSalesList &list, ImportView &view, Messenger *messenger)
{
    const std::unique_ptr<Sheet> sheet = readActiveSheet(path);
    return importSheet(*sheet, list, view, messenger);
}

} // namespace kpxml
