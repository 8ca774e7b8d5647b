// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/sales_list.h"

#include "model/error.h"
#include "model/text_rules.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace kpxml {

TSalesList::TSalesList()
{
    resize(InitialColCount, InitialRowCount);
}

void TSalesList::setRowCount(int rows)
{
    resize(m_cols, rows);
}

void TSalesList::setColCount(int cols)
{
    resize(cols, m_rows);
}

void TSalesList::resize(int cols, int rows)
{
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    if (cols == m_cols && rows == m_rows)
        return;
    std::vector<Slot> fresh(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    const int keepCols = std::min(cols, m_cols);
    const int keepRows = std::min(rows, m_rows);
    std::size_t live = 0;
    for (int r = 0; r < keepRows; ++r) {
        for (int c = 0; c < keepCols; ++c) {
            const Slot s = m_slots[static_cast<std::size_t>(r) * m_cols + c];
            fresh[static_cast<std::size_t>(r) * cols + c] = s;
            live += s.length;
        }
    }
    m_slots = std::move(fresh);
    m_cols = cols;
    m_rows = rows;
    m_liveChars = live;
    compactIfWasteful();
}

QString TSalesList::cell(int col, int row) const
{
    return cellView(col, row).toString();
}

QStringView TSalesList::cellView(int col, int row) const noexcept
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        return {};
    const Slot s = m_slots[static_cast<std::size_t>(row) * m_cols + col];
    if (s.length == 0)
        return {};
    return QStringView(m_pool.data() + s.offset, static_cast<qsizetype>(s.length));
}

void TSalesList::setCell(int col, int row, QStringView text)
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        return;
    Slot &s = m_slots[static_cast<std::size_t>(row) * m_cols + col];
    m_liveChars -= s.length;
    s = Slot{};
    if (text.isEmpty())
        return;
    constexpr std::size_t maxPool = std::numeric_limits<std::uint32_t>::max();
    if (m_pool.size() + static_cast<std::size_t>(text.size()) > maxPool) {
        compactIfWasteful();
        if (m_pool.size() + static_cast<std::size_t>(text.size()) > maxPool)
            throw Error(QCoreApplication::translate("kpxml", "销货清单的文字过多，超出了程序能容纳的范围。"));
    }
    s.offset = static_cast<std::uint32_t>(m_pool.size());
    s.length = static_cast<std::uint32_t>(text.size());
    m_pool.insert(m_pool.end(), text.utf16(), text.utf16() + text.size());
    m_liveChars += s.length;
}

void TSalesList::clear()
{
    std::fill(m_slots.begin(), m_slots.end(), Slot{});
    m_pool.clear();
    m_pool.shrink_to_fit();
    m_liveChars = 0;
}

void TSalesList::resetTo(int cols, int rows)
{
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    m_slots.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), Slot{});
    m_slots.shrink_to_fit();
    m_cols = cols;
    m_rows = rows;
    m_pool.clear();
    m_pool.shrink_to_fit();
    m_liveChars = 0;
}

bool TSalesList::isPresent() const noexcept
{
    return !trimmedView(cellView(0, 0)).isEmpty();
}

// Overwritten and cut-off cells leave their characters in the pool. When more than half of it is
// garbage, copy the live texts into a fresh pool.
void TSalesList::compactIfWasteful()
{
    if (m_pool.size() < 4096 || m_liveChars * 2 >= m_pool.size())
        return;
    std::vector<char16_t> pool;
    pool.reserve(m_liveChars);
    for (Slot &s : m_slots) {
        if (s.length == 0)
            continue;
        const auto begin = m_pool.begin() + s.offset;
        s.offset = static_cast<std::uint32_t>(pool.size());
        pool.insert(pool.end(), begin, begin + s.length);
    }
    m_pool = std::move(pool);
}

} // namespace kpxml
