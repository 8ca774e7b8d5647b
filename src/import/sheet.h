// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/large_pages.h"
#include "ooxml/cell_reference.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace kpxml {

// What a workbook cell holds, as the spreadsheet stores it (not as it displays it).
enum class CellKind : std::uint8_t {
    Empty,
    Text,         // text(): the text, never trimmed
    Number,       // number(): the value
    Boolean,      // number(): 0 or 1
    DateTime,     // number(): serial days in the 1900 date system (readers convert 1904 files)
    Error,        // text(): the error's code as the spreadsheet shows it, e.g. "#N/A"
    MissingValue, // a formula whose result the file does not store
};

struct CellValue
{
    CellKind kind = CellKind::Empty;
    double number = 0;
    QStringView text; // valid as long as the Sheet
};

// The active sheet of a workbook as typed values, filled by a reader and read by the import.
// Only cells present in the file are stored (a sheet claiming a huge size costs nothing), and the
// total number of cells and characters is capped, so a hostile file cannot exhaust memory.
class Sheet
{
public:
    static constexpr int MaxRows = ooxml::MaxRows;
    static constexpr int MaxCols = ooxml::MaxColumns;
    static constexpr std::size_t MaxCells = 8'000'000;
    static constexpr std::size_t MaxTextChars = 128'000'000;

    struct TextRef
    {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };

    QString name; // the sheet's name, for messages

    // Stores a text once; a cell or many cells (shared strings) then refer to it.
    // Throws kpxml::Error when the caps are exceeded.
    TextRef addText(QStringView text);
    // Rows and columns from 0. A later cell at the same place replaces an earlier one.
    // Throws kpxml::Error on a place outside MaxRows x MaxCols or beyond MaxCells.
    void addValue(int row, int col, CellKind kind, double number = 0);
    void addText(int row, int col, CellKind kind, TextRef text); // kind Text or Error
    // Called by the reader when the sheet is complete: sorts and indexes the cells.
    void finish();
    // An estimate of the cells to come, from the size of the sheet. Cells are kept in blocks that
    // never move, so a growing sheet is never copied; this only sizes the table of blocks.
    void reserve(std::size_t cells);
    // An estimate of the characters to come (capped): the texts are then written once, where they
    // stay, instead of being copied each time their store grows. Room never written costs
    // address space only.
    void reserveText(std::size_t chars);

    // Any place; Empty outside the stored cells.
    CellValue cell(int row, int col) const;

    // Every text of the sheet, one after the other: a cell's text is a view into it. The import
    // hands it to the sales list once, and cells there share it instead of a copy per cell.
    QStringView textPool() const noexcept
    {
        return QStringView(m_text->data(), qsizetype(m_text->size()));
    }
    // The same store, for the list to hold on to after the sheet is gone.
    std::shared_ptr<const LargeVector<char16_t>> sharedTextPool() const noexcept { return m_text; }

    // Gives back the memory of the cells of every row above `row` (whole blocks of them) once a
    // reader of the finished sheet is done with them: the import frees the sheet's cells as it
    // copies them into the list, which they would otherwise double. Those rows read empty
    // afterwards, and so may a few rows below them.
    void releaseRowsAbove(int row) noexcept;

    // Reads one row of a finished sheet from left to right without a search per cell.
    class RowCursor
    {
    public:
        RowCursor(const Sheet &sheet, int row);
        // The cell at `col` of the row; each call's column greater than the last one's.
        CellValue next(int col);

    private:
        friend class Sheet;
        RowCursor(const Sheet &sheet, std::pair<std::size_t, std::size_t> range);
        const Sheet &m_sheet;
        std::size_t m_at = 0;
        std::size_t m_end = 0;
    };

    // Reads the rows of a finished sheet from the top down without a search per row: the import
    // walks 100,000 rows twice (counting, then copying).
    class RowWalker
    {
    public:
        explicit RowWalker(const Sheet &sheet);
        // Row `row`; each call's row greater than the last one's.
        RowCursor row(int row);

    private:
        const Sheet &m_sheet;
        std::size_t m_next = 0; // the first entry of the row index not yet passed
    };

private:
    // 16 bytes a cell: a 100,000-row sheet holds over a million of them.
    struct Entry
    {
        std::int32_t row;
        std::uint16_t col; // below MaxCols
        CellKind kind;
        // TextRef has default initializers, which a union member cannot have.
        struct RawTextRef
        {
            std::uint32_t offset;
            std::uint32_t length;
        };
        union
        {
            double number = 0; // every kind but Text and Error
            RawTextRef text;   // Text and Error
        };
    };
    static_assert(MaxCols <= 65536);
    void push(int row, int col, CellKind kind, double number, TextRef text);
    CellValue valueOf(const Entry &e) const;
    // The entries [first, last) of a row; empty when it has none.
    std::pair<std::size_t, std::size_t> rowRange(int row) const;

    // 131,072 cells (2 MB, one large page) a block: written once, where they stay.
    static constexpr unsigned BlockShift = 17;
    static constexpr std::size_t BlockSize = std::size_t(1) << BlockShift;
    struct BlockDeleter
    {
        void operator()(Entry *block) const noexcept;
    };
    Entry &entry(std::size_t i) noexcept { return m_blocks[i >> BlockShift][i & (BlockSize - 1)]; }
    const Entry &entry(std::size_t i) const noexcept
    {
        return m_blocks[i >> BlockShift][i & (BlockSize - 1)];
    }

    std::vector<std::unique_ptr<Entry[], BlockDeleter>> m_blocks;
    std::size_t m_count = 0;    // cells stored
    std::size_t m_released = 0; // the entries before this one are given back (releaseRowsAbove)
    std::shared_ptr<LargeVector<char16_t>> m_text = std::make_shared<LargeVector<char16_t>>();
    std::vector<std::pair<std::int32_t, std::uint32_t>> m_rowStarts; // (row, first entry)
    bool m_sorted = true;
    bool m_finished = false;
};

// How far the reading of a sheet has got, for a window that reads on a worker thread and shows
// progress meanwhile. Updated every 32,768 cells, so it costs nothing per cell.
struct ReadProgress
{
    std::atomic<std::size_t> cells{0};    // stored so far
    std::atomic<std::size_t> expected{0}; // the reader's estimate of the whole; 0 without one
    // Set by the watcher to have the reading stop with ImportCancelled at its next block of cells.
    std::atomic<bool> cancelled{false};
};

// The user gave the import up (closed the window). Not an error: nothing is shown for it.
class ImportCancelled final : public std::exception
{
public:
    const char *what() const noexcept override { return "import cancelled"; }
};

// While it lives, sheets filled on the thread that made it report to `progress`.
class ReadProgressScope
{
public:
    explicit ReadProgressScope(ReadProgress &progress);
    ~ReadProgressScope();
    ReadProgressScope(const ReadProgressScope &) = delete;
    ReadProgressScope &operator=(const ReadProgressScope &) = delete;

private:
    ReadProgress *m_previous;
};

// Opens a workbook by its content (a zip package is .xlsx, a compound file is .xls), whatever its
// name ends with, and reads its active sheet. Throws kpxml::Error with a message naming the file
// and what is wrong.
std::unique_ptr<Sheet> readActiveSheet(const QString &path);

// "A1"-style name of a cell, rows and columns from 0.
QString cellName(int row, int col);

} // namespace kpxml
