// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The structure-aware mutator of the .xlsx fuzz targets. Random bytes almost never make a valid
// deflate stream, so a byte-level fuzzer spends its time on the zip. This mutator unpacks the
// package, changes one part (a worksheet, the shared strings, the styles, the workbook, a
// relationships part or the content types) or the list of parts, and packs a valid zip again, so
// every input reaches the XML.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kpxml::fuzz {

// Texts a target's reader looks at, put in besides the mutator's own: values (of attributes and
// elements), attributes (" name=\"value\"") and whole elements.
struct Vocabulary
{
    std::span<const std::string_view> values;
    std::span<const std::string_view> attributes;
    std::span<const std::string_view> elements;
};

// LLVMFuzzerCustomMutator's work for a package.
std::size_t mutateXlsxPackage(std::uint8_t *data, std::size_t size, std::size_t maxSize,
                              unsigned int seed, const Vocabulary &extra = {});

} // namespace kpxml::fuzz
