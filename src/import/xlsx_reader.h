// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <memory>

namespace kpxml {

class Sheet;

// Reads the sheet that is active when the .xlsx workbook in `bytes` opens: the package's
// relationships lead to the workbook part, its first view names the active tab (the first sheet
// when it names none or one that does not exist), and the workbook's relationships lead to that
// sheet, its shared strings and its styles. Formulas give their stored results; a formula without
// one gives CellKind::MissingValue. Numbers shown with a date or time format give DateTime.
// Throws kpxml::Error with a message for the user (without the file's name) when the workbook is
// damaged, encrypted, hostile or not a workbook.
std::unique_ptr<Sheet> readXlsx(const QByteArray &bytes);

} // namespace kpxml
