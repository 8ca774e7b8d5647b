// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace kpxml {

// The buyer name as one folder or file name component. The name comes from a free-text field, so
// it must never reach outside the output folder or be refused by Windows when the files are
// copied there: path separators, "..", the characters \ / : * ? " < > | and control characters
// each become "_"; a trailing dot or blank (which Windows drops) becomes "_"; a device name that
// Windows keeps for itself (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, in any case, alone or before
// an extension) gets "_" after it: "con.txt" becomes "con_.txt". A name made only of dots (".", "..") names no folder of its own and is refused
// with kpxml::Error. The invoice itself (Gfmc) keeps the name exactly as typed.
QString safeNameComponent(QStringView trimmedName);

} // namespace kpxml
