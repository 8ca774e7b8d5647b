// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/error.h"
#include "model/large_pages.h"
#include "model/sales_row.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace kpxml {

// The list cannot take more text (SalesList::MaxTextChars).
class ListFullError : public Error
{
public:
    using Error::Error;
};

// The sales list: a table of texts addressed (column, row) from 0. Row 0 holds the sheet's
// captions, rows 1 and up the items. Only the import writes it; a window shows it.
//
// A workbook of 100,000 rows x 13 columns gives 1.3 million texts. One QString each would cost a
// heap block per cell, so all texts live in one UTF-16 pool and a cell is an (offset, length)
// pair into it: 8 bytes per cell plus the characters. Cells may share a text: a workbook whose
// every cell holds one long shared string keeps it once.
class SalesList
{
public:
    static constexpr int InitialColCount = 30;
    static constexpr int InitialRowCount = 500;
    // 512 MB of UTF-16 text; a write that would pass it throws ListFullError before allocating.
    static constexpr std::size_t MaxTextChars = std::size_t(256) * 1024 * 1024;

    SalesList();

    int rowCount() const noexcept { return m_rows; }
    int colCount() const noexcept { return m_cols; }
    // The import sets the row count first, then the column count. Cells inside the new size keep
    // their texts; every cell outside it reads empty afterwards, also after a later growth.
    void setRowCount(int rows);
    void setColCount(int cols);

    // The empty text outside the table.
    QString cell(int col, int row) const;
    // A view into the pool, valid until the list next changes.
    QStringView cellView(int col, int row) const noexcept;
    // Writes inside the table only; a write outside it is ignored.
    void setCell(int col, int row, QStringView text);

    // Adds `text` to the list's texts without giving it to a cell and returns where it starts;
    // setSharedCell then gives cells parts of it. Throws ListFullError past MaxTextChars.
    std::uint32_t addSharedText(QStringView text);
    // The same for a store of texts that stays unchanged while the list holds it: the import
    // hands over the sheet's texts this way, kept once for both and never copied, however many
    // cells hold each of them. Right after resetTo or clear the list shares the store itself;
    // otherwise it adds a copy as addSharedText does.
    std::uint32_t shareTexts(std::shared_ptr<const LargeVector<char16_t>> texts);
    // Gives cell (col, row) the `length` characters at `offset` of the shared texts. Ignored
    // outside the table or outside the shared texts. Shared texts stay until clear or resetTo.
    void setSharedCell(int col, int row, std::uint32_t offset, std::uint32_t length);
    // Makes room for this many more characters (capped), so that a large import does not move
    // the texts while it writes them.
    void reserveText(std::size_t chars);
    // Characters kept, a shared text once.
    std::size_t textChars() const noexcept { return m_externalChars + m_pool.size(); }

    // Empties every cell and gives back the pool's memory.
    void clear();
    // The same as setRowCount, setColCount and clear, without copying cells that are emptied
    // anyway: the import sizes a list of 100,000 rows this way.
    void resetTo(int cols, int rows);

    // A list is present when cell (0, 0), trimmed, is not empty.
    bool isPresent() const noexcept;

    // The item rows read once (model/sales_row.h), rows 1 to rowCount() - 1 at index row - 1,
    // with the locale's decimal separator: read at the first call after a change to any cell,
    // then kept until the next change, so that every check, writer and preview of the same list
    // takes the same records.
    const LargeVector<SalesRow> &itemRows() const;
    // What the import read of the item rows while it copied the cells, at index row - 1: every
    // amount, and every rate when its summary needed them (else none). They must be what
    // readSalesRow reads of the list as it stands. The first itemRows() completes the records
    // from them rather than reading those cells again; a change to a cell drops them. The import
    // reads no more than its summary needs: a list that is only read and summed up keeps no
    // records at all.
    void setImportedValues(LargeVector<Figure> amounts, LargeVector<RateCell> rates);

private:
    struct Slot
    {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    void resize(int cols, int rows);
    void compactIfWasteful();
    void makeRoom(std::size_t chars);
    // A cell's characters after the shared texts (its own, not shared with other cells).
    std::uint32_t ownLength(const Slot &s) const noexcept
    {
        return s.offset >= m_sharedEnd ? s.length : 0;
    }

    // The characters at `offset` of the texts: the shared store's first, then the pool's.
    const char16_t *textAt(std::uint32_t offset) const noexcept
    {
        return offset < m_externalChars ? m_external->data() + offset
                                        : m_pool.data() + (offset - m_externalChars);
    }
    void forgetTexts();
    void forgetItemRows() noexcept
    {
        m_itemRows.reset();
        m_imported.reset();
    }

    int m_cols = 0;
    int m_rows = 0;
    LargeVector<Slot> m_slots; // row-major: index row * m_cols + col
    // A slot's offset counts through the shared store (shareTexts), then through the pool.
    std::shared_ptr<const LargeVector<char16_t>> m_external;
    std::size_t m_externalChars = 0;
    LargeVector<char16_t> m_pool;
    std::size_t m_sharedEnd = 0; // offsets below this hold shared texts, never moved or compacted
    std::size_t m_liveChars =
        0; // characters of the cells' own texts; the rest after m_sharedEnd is garbage
    // The records of itemRows(), shared by copies of the list; reset by every change to a cell.
    mutable std::shared_ptr<const LargeVector<SalesRow>> m_itemRows;
    struct ImportedValues
    {
        LargeVector<Figure> amounts;
        LargeVector<RateCell> rates;
    };
    // What setImportedValues gave, until itemRows() has taken it into the records.
    mutable std::shared_ptr<const ImportedValues> m_imported;
};

} // namespace kpxml
