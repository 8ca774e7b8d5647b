// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace kpxml {

// Files dragged from a file manager arrive as URLs.
bool carriesFiles(const QMimeData &mime);

// The path of the one local .xls or .xlsx file a drop carries (the suffix in any case), as the
// import's file dialog would have given it; empty for anything else: several files, a folder,
// another kind of file, a remote URL.
QString droppedWorkbook(const QMimeData &mime);

// The same for the arguments of `kpxml FILE` (a file manager's "open with" gives a path, some
// give a file:// URL): the one workbook as an absolute path, or empty text when the arguments are
// not exactly one workbook.
QString workbookArgument(const QStringList &arguments);

// The message that refuses anything but one workbook, dropped or given on the command line.
QString notOneWorkbookMessage();

} // namespace kpxml
