// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/sales_list.h"

#include "model/error.h"
#include "model/text_rules.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace kpxml {

// Keeps a grid of cell texts as row-major slots of offset and length over one run of UTF-16 text:
// an adopted external buffer first, if there is one, then the list's own pool. Writing a cell
// appends to the pool and leaves the old characters behind until compaction copies the live ones
// together. Offsets below m_sharedEnd stay fixed, so shareTexts or addSharedText must run before
// setSharedCell points cells at their texts. Item records are read from the grid on first request
// and then cached.
SalesList::SalesList()
{
    resize(InitialColCount, InitialRowCount);
}

void SalesList::setRowCount(int rows)
{
    resize(m_cols, rows);
}

void SalesList::setColCount(int cols)
{
    resize(cols, m_rows);
}

// Only slots are copied; the characters stay where they are. Cells outside the new bounds are
// lost, and negative sizes count as 0.
void SalesList::resize(int cols, int rows)
{
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    if (cols == m_cols && rows == m_rows)
        return;
    forgetItemRows();
    LargeVector<Slot> fresh(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    const int keepCols = std::min(cols, m_cols);
    const int keepRows = std::min(rows, m_rows);
    std::size_t live = 0;
    for (int r = 0; r < keepRows; ++r) {
        for (int c = 0; c < keepCols; ++c) {
            // The old slots are still laid out by the old width, so m_cols must not change before
            // this loop ends. Going from 13 to 15 columns, row 2, column 3 moves from index 29 to
            // 33.
            const Slot s = m_slots[static_cast<std::size_t>(r) * m_cols + c];
            fresh[static_cast<std::size_t>(r) * cols + c] = s;
            live += ownLength(s);
        }
    }
    m_slots = std::move(fresh);
    m_cols = cols;
    m_rows = rows;
    m_liveChars = live;
    compactIfWasteful();
}

QString SalesList::cell(int col, int row) const
{
    return cellView(col, row).toString();
}

// An empty cell and a position outside the grid both give an empty view. The view does not own its
// characters, so writing to the list can invalidate it.
QStringView SalesList::cellView(int col, int row) const noexcept
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        return {};
    const Slot s = m_slots[static_cast<std::size_t>(row) * m_cols + col];
    if (s.length == 0)
        return {};
    return QStringView(textAt(s.offset), static_cast<qsizetype>(s.length));
}

void SalesList::setCell(int col, int row, QStringView text)
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        return;
    forgetItemRows();
    Slot &s = m_slots[static_cast<std::size_t>(row) * m_cols + col];
    m_liveChars -= ownLength(s);
    // The slot is emptied before makeRoom, so a compaction there does not copy the old text. If
    // makeRoom throws, the cell stays empty.
    s = Slot{};
    if (text.isEmpty())
        return;
    makeRoom(static_cast<std::size_t>(text.size()));
    // Taken after makeRoom, since compaction can shorten the pool and so move its end.
    s.offset = static_cast<std::uint32_t>(textChars());
    s.length = static_cast<std::uint32_t>(text.size());
    m_pool.insert(m_pool.end(), text.utf16(), text.utf16() + text.size());
    m_liveChars += s.length;
}

std::uint32_t SalesList::addSharedText(QStringView text)
{
    makeRoom(static_cast<std::size_t>(text.size()));
    const auto offset = static_cast<std::uint32_t>(textChars());
    m_pool.insert(m_pool.end(), text.utf16(), text.utf16() + text.size());
    // Every text written so far now lies among the shared ones and is never moved.
    m_sharedEnd = textChars();
    m_liveChars = 0;
    return offset;
}

// Returns the base to add to offsets within `texts`: 0 when the buffer is adopted without copying,
// otherwise the place where its copy starts.
std::uint32_t SalesList::shareTexts(std::shared_ptr<const LargeVector<char16_t>> texts)
{
    if (!texts)
        return addSharedText({});
    const QStringView all(texts->data(), static_cast<qsizetype>(texts->size()));
    // Once the list holds texts of its own, their offsets come first; then a copy goes after them.
    if (m_external || !m_pool.empty())
        return addSharedText(all);
    makeRoom(texts->size());
    m_externalChars = texts->size();
    m_external = std::move(texts);
    m_sharedEnd = m_externalChars;
    m_liveChars = 0;
    return 0;
}

void SalesList::setSharedCell(int col, int row, std::uint32_t offset, std::uint32_t length)
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        return;
    // Testing the offset first keeps the unsigned subtraction from wrapping. A range reaching past
    // the shared texts leaves the cell unchanged.
    if (offset > m_sharedEnd || length > m_sharedEnd - offset)
        return;
    forgetItemRows();
    Slot &s = m_slots[static_cast<std::size_t>(row) * m_cols + col];
    m_liveChars -= ownLength(s);
    s = length == 0 ? Slot{} : Slot{offset, length};
}

void SalesList::reserveText(std::size_t chars)
{
    // The inner min stops the unsigned subtraction at 0, so the request never goes past the
    // remaining room.
    m_pool.reserve(m_pool.size()
                   + std::min(chars, MaxTextChars - std::min(MaxTextChars, textChars())));
}

// Refuses a text that would take the pool past its limit, after trying to win the room back.
void SalesList::makeRoom(std::size_t chars)
{
    static_assert(MaxTextChars <= std::numeric_limits<std::uint32_t>::max());
    if (chars <= MaxTextChars - std::min(MaxTextChars, textChars()))
        return;
    compactIfWasteful();
    if (chars > MaxTextChars - std::min(MaxTextChars, textChars()))
        throw ListFullError(
            QCoreApplication::translate("kpxml", "销货清单的文字过多，超出了程序能容纳的范围。"));
}

void SalesList::forgetTexts()
{
    forgetItemRows();
    m_external.reset();
    m_externalChars = 0;
    m_pool.clear();
    m_pool.shrink_to_fit();
    m_liveChars = 0;
    m_sharedEnd = 0;
}

void SalesList::clear()
{
    std::fill(m_slots.begin(), m_slots.end(), Slot{});
    forgetTexts();
}

// Unlike resize, this keeps no cell. The slots are emptied along with the texts, so none is left
// with an offset into a dropped pool.
void SalesList::resetTo(int cols, int rows)
{
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    m_slots.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), Slot{});
    m_slots.shrink_to_fit();
    m_cols = cols;
    m_rows = rows;
    forgetTexts();
}

// Row 0 is the header, so record i comes from row i + 1, and a list of one row or none gives no
// records.
const LargeVector<SalesRow> &SalesList::itemRows() const
{
    if (!m_itemRows) {
        const QString sep = decimalSeparator();
        const std::size_t items = static_cast<std::size_t>(std::max(m_rows - 1, 0));
        auto rows = std::make_shared<LargeVector<SalesRow>>();
        rows->reserve(items);
        const ImportedValues *imported = m_imported.get();
        // Imported values are matched by position, so amounts of another count are ignored, and
        // the rates with them. Rates of a wrong count are dropped alone.
        if (imported && imported->amounts.size() != items)
            imported = nullptr;
        const bool importedRates = imported && imported->rates.size() == items;
        for (int r = 1; r < m_rows; ++r) {
            const std::size_t i = static_cast<std::size_t>(r - 1);
            rows->push_back(imported ? readSalesRow(*this, r, sep, imported->amounts[i],
                                                    importedRates ? &imported->rates[i] : nullptr)
                                     : readSalesRow(*this, r, sep));
        }
        m_itemRows = std::move(rows);
        m_imported.reset(); // the records hold them now
    }
    return *m_itemRows;
}

void SalesList::setImportedValues(LargeVector<Figure> amounts, LargeVector<RateCell> rates)
{
    // Records already built would hide the new values, because itemRows looks at m_imported only
    // when it has no records.
    m_itemRows.reset();
    m_imported = std::make_shared<const ImportedValues>(
        ImportedValues{std::move(amounts), std::move(rates)});
}

bool SalesList::isPresent() const noexcept
{
    return !trimmedView(cellView(0, 0)).isEmpty();
}

// Overwritten and cut-off cells leave their characters in the pool. When more than half of the
// texts after the shared ones is garbage, copy the live ones into a fresh pool.
void SalesList::compactIfWasteful()
{
    const std::size_t own = textChars() - m_sharedEnd;
    // With 10000 own characters, 4000 live ones lead to a copy and 5000 do not. Below 4096 the
    // garbage is left alone.
    if (own < 4096 || m_liveChars * 2 >= own)
        return;
    // The shared texts stay where they are: the import gives them to cells by their offsets.
    const std::size_t sharedInPool = m_sharedEnd - m_externalChars;
    LargeVector<char16_t> pool;
    pool.reserve(sharedInPool + m_liveChars);
    pool.insert(pool.end(), m_pool.begin(),
                m_pool.begin() + static_cast<std::ptrdiff_t>(sharedInPool));
    for (Slot &s : m_slots) {
        if (ownLength(s) == 0)
            continue;
        const auto begin = m_pool.begin() + static_cast<std::ptrdiff_t>(s.offset - m_externalChars);
        // Offsets count the external buffer too, while pool indexes do not. With 100 external
        // characters and 50 shared ones in the pool, a text at offset 170 is read from pool index
        // 70, and the first one copied gets offset 150.
        s.offset = static_cast<std::uint32_t>(m_externalChars + pool.size());
        pool.insert(pool.end(), begin, begin + s.length);
    }
    m_pool = std::move(pool);
}

} // namespace kpxml
