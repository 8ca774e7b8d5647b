// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/sheet.h"

#include "model/error.h"

#include <algorithm>

namespace kpxml {

namespace {

bool placeLess(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2)
{
    return r1 < r2 || (r1 == r2 && c1 < c2);
}

} // namespace

Sheet::TextRef Sheet::addText(QStringView text)
{
    const auto length = static_cast<std::size_t>(text.size());
    if (length > MaxTextChars - m_text.size())
        throw Error(QStringLiteral("工作表的文字过多（超过%1个字符），无法读入。").arg(MaxTextChars));
    TextRef ref;
    ref.offset = static_cast<std::uint32_t>(m_text.size());
    ref.length = static_cast<std::uint32_t>(length);
    m_text.insert(m_text.end(), text.utf16(), text.utf16() + length);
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
    if (text.offset > m_text.size() || text.length > m_text.size() - text.offset)
        text = TextRef{};
    push(row, col, kind, 0, text);
}

void Sheet::push(int row, int col, CellKind kind, double number, TextRef text)
{
    if (row < 0 || row >= MaxRows || col < 0 || col >= MaxCols)
        throw Error(QStringLiteral("单元格位置超出工作表范围（第%1行，第%2列）。")
                        .arg(qint64(row) + 1)
                        .arg(qint64(col) + 1));
    if (m_entries.size() >= MaxCells)
        throw Error(QStringLiteral("工作表的单元格过多（超过%1个），无法读入。").arg(MaxCells));
    if (!m_entries.empty()) {
        const Entry &last = m_entries.back();
        if (!placeLess(last.row, last.col, row, col))
            m_sorted = false;
    }
    Entry e;
    e.row = row;
    e.col = static_cast<std::uint16_t>(col);
    e.kind = kind;
    if (kind == CellKind::Text || kind == CellKind::Error)
        e.text = {text.offset, text.length};
    else
        e.number = number;
    m_entries.push_back(e);
    m_rowStarts.clear();
}

void Sheet::reserve(std::size_t cells)
{
    // The estimate comes from the file; capped, a false one costs only untouched address space.
    m_entries.reserve(std::min(cells, MaxCells / 4));
}

void Sheet::finish()
{
    if (!m_sorted) {
        // Stable, so that among cells at one place the one added last stays last.
        std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
            return placeLess(a.row, a.col, b.row, b.col);
        });
        // Keep the last of each run of equal places.
        std::size_t out = 0;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const bool lastOfRun = i + 1 == m_entries.size()
                                   || m_entries[i + 1].row != m_entries[i].row
                                   || m_entries[i + 1].col != m_entries[i].col;
            if (lastOfRun)
                m_entries[out++] = m_entries[i];
        }
        m_entries.resize(out);
        m_sorted = true;
    }
    // Giving back the spare capacity would copy every cell once more; it is worth it only when
    // much of it is unused (a sheet with many replaced cells).
    if (m_entries.capacity() > m_entries.size() + m_entries.size() / 2)
        m_entries.shrink_to_fit();
    m_text.shrink_to_fit();

    m_rowStarts.clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_rowStarts.empty() || m_rowStarts.back().first != m_entries[i].row)
            m_rowStarts.emplace_back(m_entries[i].row, static_cast<std::uint32_t>(i));
    }
}

CellValue Sheet::cell(int row, int col) const
{
    // Before finish() there is no index; a sheet is only read once complete.
    if (m_rowStarts.empty())
        return {};
    const auto rowIt = std::lower_bound(
        m_rowStarts.begin(), m_rowStarts.end(), row,
        [](const std::pair<std::int32_t, std::uint32_t> &p, int r) { return p.first < r; });
    if (rowIt == m_rowStarts.end() || rowIt->first != row)
        return {};
    const auto first = m_entries.begin() + rowIt->second;
    const auto last = (rowIt + 1 == m_rowStarts.end()) ? m_entries.end()
                                                        : m_entries.begin() + (rowIt + 1)->second;
    const auto it = std::lower_bound(first, last, col,
                                     [](const Entry &e, int c) { return e.col < c; });
    if (it == last || it->col != col)
        return {};
    CellValue v;
    v.kind = it->kind;
    if (it->kind == CellKind::Text || it->kind == CellKind::Error)
        v.text = QStringView(m_text.data() + it->text.offset, qsizetype(it->text.length));
    else
        v.number = it->number;
    return v;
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
