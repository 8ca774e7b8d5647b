// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/sheet.h"

#include "model/error.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace kpxml {

namespace {

// The progress of the sheet being read on this thread, if anyone is watching.
thread_local ReadProgress *tReadProgress = nullptr;
// Cells between two reports of progress: a few hundred reports for the largest sheet.
constexpr std::size_t ProgressStep = 32768;

bool placeLess(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2)
{
    return r1 < r2 || (r1 == r2 && c1 < c2);
}

} // namespace

Sheet::TextRef Sheet::addText(QStringView text)
{
    const auto length = static_cast<std::size_t>(text.size());
    LargeVector<char16_t> &pool = *m_text;
    if (length > MaxTextChars - pool.size())
        throw Error(
            QStringLiteral("工作表的文字过多（超过%1个字符），无法读入。").arg(MaxTextChars));
    TextRef ref;
    ref.offset = static_cast<std::uint32_t>(pool.size());
    ref.length = static_cast<std::uint32_t>(length);
    pool.insert(pool.end(), text.utf16(), text.utf16() + length);
    return ref;
}

void Sheet::addValue(int row, int col, CellKind kind, double number)
{
    if (kind == CellKind::Text || kind == CellKind::Error)
        kind = CellKind::Empty; // a text cell without its text; the readers use the other overload
    push(row, col, kind, number, TextRef{});
}

void Sheet::addText(int row, int col, CellKind kind, TextRef text)
{
    if (kind != CellKind::Text && kind != CellKind::Error)
        kind = CellKind::Text;
    // A reference that does not point into the pool would later read outside it.
    if (text.offset > m_text->size() || text.length > m_text->size() - text.offset)
        text = TextRef{};
    push(row, col, kind, 0, text);
}

void Sheet::push(int row, int col, CellKind kind, double number, TextRef text)
{
    if (row < 0 || row >= MaxRows || col < 0 || col >= MaxCols)
        throw Error(QStringLiteral("单元格位置超出工作表范围（第%1行，第%2列）。")
                        .arg(qint64(row) + 1)
                        .arg(qint64(col) + 1));
    if (m_count >= MaxCells)
        throw Error(QStringLiteral("工作表的单元格过多（超过%1个），无法读入。").arg(MaxCells));
    if (m_count == 0) {
        m_rowStarts.emplace_back(row, 0);
    } else {
        const Entry &last = entry(m_count - 1);
        if (!placeLess(last.row, last.col, row, col))
            m_sorted = false;
        // The index of rows grows with the cells while they come in order; finish() rebuilds it
        // for cells that did not.
        if (m_sorted && row != last.row)
            m_rowStarts.emplace_back(row, static_cast<std::uint32_t>(m_count));
    }
    if ((m_count & (BlockSize - 1)) == 0) {
        static_assert(sizeof(Entry) * BlockSize == LargePageBytes);
        std::unique_ptr<Entry[], BlockDeleter> block(
            static_cast<Entry *>(allocateLarge(sizeof(Entry) * BlockSize)));
        m_blocks.push_back(std::move(block));
    }
    if ((m_count & (ProgressStep - 1)) == 0 && tReadProgress) {
        tReadProgress->cells.store(m_count, std::memory_order_relaxed);
        if (tReadProgress->cancelled.load(std::memory_order_relaxed))
            throw ImportCancelled();
    }
    Entry &e = entry(m_count);
    e.row = row;
    e.col = static_cast<std::uint16_t>(col);
    e.kind = kind;
    if (kind == CellKind::Text || kind == CellKind::Error)
        e.text = {text.offset, text.length};
    else
        e.number = number;
    ++m_count;
    m_finished = false;
}

void Sheet::reserveText(std::size_t chars)
{
    constexpr std::size_t MaxReservedChars = std::size_t(32) * 1024 * 1024;
    m_text->reserve(std::min(chars, MaxReservedChars));
}

void Sheet::reserve(std::size_t cells)
{
    // The estimate comes from the file; capped, a false one costs a few bytes.
    m_blocks.reserve(std::min(cells, MaxCells) / BlockSize + 1);
    if (tReadProgress)
        tReadProgress->expected.store(std::min(cells, MaxCells), std::memory_order_relaxed);
}

void Sheet::BlockDeleter::operator()(Entry *block) const noexcept
{
    freeLarge(block, sizeof(Entry) * BlockSize);
}

ReadProgressScope::ReadProgressScope(ReadProgress &progress)
    : m_previous(std::exchange(tReadProgress, &progress))
{
}

ReadProgressScope::~ReadProgressScope()
{
    tReadProgress = m_previous;
}

void Sheet::finish()
{
    if (!m_sorted) {
        // Rare (a writer that stores cells out of order): sorted in one flat copy, then put back.
        std::vector<Entry> flat;
        flat.reserve(m_count);
        for (std::size_t i = 0; i < m_count; ++i)
            flat.push_back(entry(i));
        // Stable, so that among cells at one place the one added last stays last.
        std::stable_sort(flat.begin(), flat.end(), [](const Entry &a, const Entry &b) {
            return placeLess(a.row, a.col, b.row, b.col);
        });
        // Keep the last of each run of equal places.
        std::size_t out = 0;
        for (std::size_t i = 0; i < flat.size(); ++i) {
            const bool lastOfRun = i + 1 == flat.size() || flat[i + 1].row != flat[i].row
                || flat[i + 1].col != flat[i].col;
            if (lastOfRun)
                entry(out++) = flat[i];
        }
        m_count = out;
        m_blocks.resize((m_count + BlockSize - 1) >> BlockShift);
        m_sorted = true;

        m_rowStarts.clear();
        for (std::size_t i = 0; i < m_count; ++i) {
            const std::int32_t row = entry(i).row;
            if (m_rowStarts.empty() || m_rowStarts.back().first != row)
                m_rowStarts.emplace_back(row, static_cast<std::uint32_t>(i));
        }
    }
    m_finished = true;
}

std::pair<std::size_t, std::size_t> Sheet::rowRange(int row) const
{
    // Before finish() the index may be incomplete; a sheet is only read once complete.
    if (!m_finished || m_rowStarts.empty())
        return {0, 0};
    const auto rowIt = std::lower_bound(
        m_rowStarts.begin(), m_rowStarts.end(), row,
        [](const std::pair<std::int32_t, std::uint32_t> &p, int r) { return p.first < r; });
    if (rowIt == m_rowStarts.end() || rowIt->first != row || rowIt->second < m_released)
        return {0, 0};
    const std::size_t last = (rowIt + 1 == m_rowStarts.end()) ? m_count : (rowIt + 1)->second;
    return {rowIt->second, last};
}

void Sheet::releaseRowsAbove(int row) noexcept
{
    if (!m_finished)
        return;
    // The first entry of the rows from `row` down; every whole block before it can go.
    const auto rowIt = std::lower_bound(
        m_rowStarts.begin(), m_rowStarts.end(), row,
        [](const std::pair<std::int32_t, std::uint32_t> &p, int r) { return p.first < r; });
    const std::size_t first = rowIt == m_rowStarts.end() ? m_count : rowIt->second;
    // The block of the last cell stays, for a reader that adds to the sheet again.
    const std::size_t blocks = (m_count == 0 ? 0 : std::min(first, m_count - 1)) >> BlockShift;
    for (std::size_t b = m_released >> BlockShift; b < blocks; ++b)
        m_blocks[b].reset();
    m_released = std::max(m_released, blocks << BlockShift);
}

CellValue Sheet::valueOf(const Entry &e) const
{
    CellValue v;
    v.kind = e.kind;
    if (e.kind == CellKind::Text || e.kind == CellKind::Error)
        v.text = QStringView(m_text->data() + e.text.offset, qsizetype(e.text.length));
    else
        v.number = e.number;
    return v;
}

CellValue Sheet::cell(int row, int col) const
{
    const auto [first, end] = rowRange(row);
    // The first cell of the row at or right of `col`.
    std::size_t low = first, high = end;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (entry(mid).col < col)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == end || entry(low).col != col)
        return {};
    return valueOf(entry(low));
}

Sheet::RowCursor::RowCursor(const Sheet &sheet, int row)
    : m_sheet(sheet)
{
    std::tie(m_at, m_end) = sheet.rowRange(row);
}

Sheet::RowCursor::RowCursor(const Sheet &sheet, std::pair<std::size_t, std::size_t> range)
    : m_sheet(sheet)
    , m_at(range.first)
    , m_end(range.second)
{
}

Sheet::RowWalker::RowWalker(const Sheet &sheet)
    : m_sheet(sheet)
{
}

Sheet::RowCursor Sheet::RowWalker::row(int row)
{
    const auto &starts = m_sheet.m_rowStarts;
    if (!m_sheet.m_finished)
        return RowCursor(m_sheet, {0, 0});
    while (m_next < starts.size() && starts[m_next].first < row)
        ++m_next;
    if (m_next == starts.size() || starts[m_next].first != row
        || starts[m_next].second < m_sheet.m_released)
        return RowCursor(m_sheet, {0, 0});
    const std::size_t last =
        m_next + 1 == starts.size() ? m_sheet.m_count : starts[m_next + 1].second;
    return RowCursor(m_sheet, {starts[m_next].second, last});
}

CellValue Sheet::RowCursor::next(int col)
{
    while (m_at < m_end && m_sheet.entry(m_at).col < col)
        ++m_at;
    if (m_at == m_end || m_sheet.entry(m_at).col != col)
        return {};
    return m_sheet.valueOf(m_sheet.entry(m_at));
}

QString cellName(int row, int col)
{
    QString letters;
    // Bijective base 26: A..Z, AA..ZZ, AAA..
    for (qint64 c = qint64(col) + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (c - 1) % 26)));
    return letters + QString::number(qint64(row) + 1);
}

} // namespace kpxml
