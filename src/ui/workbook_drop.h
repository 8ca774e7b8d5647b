// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QMimeData;

namespace kpxml {

// Files dragged from a file manager arrive as URLs.
bool carriesFiles(const QMimeData &mime);

// The path of the one local .xls or .xlsx file a drop carries (the suffix in any case), as the
// import's file dialog would have given it; empty for anything else: several files, a folder,
// another kind of file, a remote URL.
QString droppedWorkbook(const QMimeData &mime);

} // namespace kpxml
