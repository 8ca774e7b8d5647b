// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kpxml {

// The program's title, the caption of plain messages and error boxes: the program file's name up to
// its first ".", with every character after the first in lower case ("KPXML.exe" gives "Kpxml").
QString programTitle(const QString &programFileName);

} // namespace kpxml
