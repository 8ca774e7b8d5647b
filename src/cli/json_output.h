// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace kpxml {
class TSalesList;
}

namespace kpxml::cli {

// Appends text as a JSON string literal in UTF-8.
void appendJsonString(QByteArray &out, QStringView text);

// {"rowCount": R, "colCount": C, "cells": [[...], ...], "status": "..."}; without "cells" when
// withCells is false. Cells are the list's texts exactly, untrimmed.
QByteArray sheetJson(const TSalesList &list, const QString &status, bool withCells);

} // namespace kpxml::cli
