// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace kpxml {

// Writes the bytes under a temporary name in the same folder and renames it over `path` only
// when everything is on disk, so that neither a half-written nor an empty file ever carries the
// final name. The temporary name does not end in ".xml": the invoicing client's batch import
// watches its folder for that suffix. Throws kpxml::Error naming the file and the reason.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace kpxml
