// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace kpxml {

// The messages for a cell that is no number or no integer, e.g. 第2行第6列（金额(含税)）：“abc”不是有效的数字.
QString notANumberMessage(int col, int row, QStringView trimmedText);
QString notAnIntegerMessage(int col, int row, QStringView trimmedText);

// As much of a cell's text as a message shows: a cell may hold a whole paragraph.
QString shownCellText(QStringView text);

} // namespace kpxml
