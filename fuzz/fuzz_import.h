// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "import/import_command.h"
#include "import/sheet.h"
#include "model/error.h"
#include "model/sales_list.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kpxml::fuzz {

// Reads the bytes with `read` and, when they make a sheet, imports it into a sales list, so that
// the counting and the cell conversion see whatever a reader lets through. kpxml::Error is the
// expected outcome for most inputs; anything else (a crash, a sanitizer report, another
// exception, a hang) is a finding.
template<typename Reader>
int fuzzOne(Reader read, const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const std::unique_ptr<Sheet> sheet = read(bytes);
        if (!sheet)
            return 0;
        SalesList list;
        SilentImportView view;
        importSheet(*sheet, list, view, nullptr);
    } catch (const Error &) {
    }
    return 0;
}

} // namespace kpxml::fuzz
