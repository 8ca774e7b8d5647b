// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The shared strings part of a workbook: the texts that t="s" cells stand for by index.

#include <functional>
#include <string>
#include <string_view>

namespace kpxml::ooxml {

class Package;

// Hands each shared string to `add` in the part's order, so that the n-th call is the text of a
// t="s" cell whose value is n. Rich text runs are joined, phonetic readings left out, _xHHHH_
// escapes decoded. Throws kpxml::Error when the part cannot be read or holds more strings than
// any real workbook.
void readSharedStrings(const Package &package, const std::string &part,
                       const std::function<void(std::u16string_view)> &add);

} // namespace kpxml::ooxml
