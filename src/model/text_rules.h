// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace kpxml {

// Every text taken from a cell or a field is trimmed before it is tested, compared, stored or
// written: characters with codes 0 to 32 go at both ends; other white space (U+3000, U+00A0) stays.
QStringView trimmedView(QStringView text) noexcept;
QString trimmed(QStringView text);

// The decimal separator of the user's locale (QLocale's default), used for every number the
// program parses or formats.
QString decimalSeparator();

} // namespace kpxml
