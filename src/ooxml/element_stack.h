// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the .xlsx handlers keep track of the open elements of a part: each handler names the
// elements it cares about in an enum of its own, whose first value (0) stands for every other
// element, and keeps a stack of them.

#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace kpxml::ooxml {

template<typename Kind>
class ElementStack
{
public:
    void push(Kind kind) { m_kinds.push_back(kind); }
    void pop()
    {
        if (!m_kinds.empty())
            m_kinds.pop_back();
    }
    bool empty() const { return m_kinds.empty(); }
    std::size_t depth() const { return m_kinds.size(); }
    // The current element; Kind{} outside every element.
    Kind top() const { return m_kinds.empty() ? Kind{} : m_kinds.back(); }
    // Whether the element `up` levels above the current one (0: the current one) is `kind`.
    bool is(std::size_t up, Kind kind) const
    {
        return up < m_kinds.size() && m_kinds[m_kinds.size() - 1 - up] == kind;
    }

private:
    std::vector<Kind> m_kinds;
};

// The kind that `known` gives the SpreadsheetML local name `local` (nullptr for an element of
// another namespace), or Kind{}.
template<typename Kind, std::size_t N>
Kind elementKind(const char *local, const std::pair<const char *, Kind> (&known)[N]) noexcept
{
    if (local) {
        for (const auto &[name, kind] : known) {
            if (std::strcmp(name, local) == 0)
                return kind;
        }
    }
    return Kind{};
}

} // namespace kpxml::ooxml
