// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Structure-aware fuzzing of the .xlsx reader: the mutator (xlsx_package_mutator.h) changes the
// XML parts inside a valid zip, so every input reaches the XML.
#include "fuzz_import.h"
#include "import/xlsx_reader.h"
#include "xlsx_package_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return kpxml::fuzz::fuzzOne(kpxml::readXlsx, data, size);
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed)
{
    return kpxml::fuzz::mutateXlsxPackage(data, size, maxSize, seed);
}
