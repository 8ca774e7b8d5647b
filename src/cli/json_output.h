// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

class QIODevice;

namespace kpxml {
class SalesList;
}

namespace kpxml::cli {

// Appends text as a JSON string literal in UTF-8; a lone surrogate becomes '?'.
void appendJsonString(QByteArray &out, QStringView text);

// Writes {"rowCount": R, "colCount": C, "cells": [[...], ...], "status": "..."} to `out`, without
// "cells" when withCells is false. Cells are the list's texts exactly, untrimmed.
//
// The output is written as it is made, a block of about 64 KB at a time: a list whose cells share
// one long text prints far more than it holds, and the memory used stays that of the list plus its
// longest cell. Returns false at the first write that fails (out.errorString() says why); nothing
// more is written then.
[[nodiscard]] bool writeSheetJson(QIODevice &out, const SalesList &list, const QString &status,
                                  bool withCells);

} // namespace kpxml::cli
