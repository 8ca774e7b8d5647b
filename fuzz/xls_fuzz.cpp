// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_import.h"
#include "import/xls_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return kpxml::fuzz::fuzzOne(kpxml::readXls, data, size);
}
