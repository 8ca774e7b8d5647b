// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "import/sheet.h"

#include <QByteArray>

#include <memory>

namespace kpxml {

// Reads the active sheet of an Excel 97-2003 workbook (.xls: BIFF8 records in a compound file).
// Cells carry their stored values: formula cells their cached results, dates as serial days in
// the 1900 date system. Throws kpxml::Error with a message that says what is wrong (without the
// file's name, which the caller adds) when the file is damaged, encrypted or of an older format.
std::unique_ptr<Sheet> readXls(const QByteArray &bytes);

} // namespace kpxml
