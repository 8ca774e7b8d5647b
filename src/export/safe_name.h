// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace kpxml {

// The buyer name as one folder or file name component. The name comes from a free-text field, so
// it must never reach outside the output folder or be refused by Windows when the files are
// copied there: path separators, "..", the characters \ / : * ? " < > | and control characters
// each become "_". A name made only of dots (".", "..") names no folder of its own and is refused
// with kpxml::Error. The invoice itself (Gfmc) keeps the name exactly as typed.
QString safeNameComponent(QStringView trimmedName);

} // namespace kpxml
