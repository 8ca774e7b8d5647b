// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/program_title.h"

namespace kpxml {

QString programTitle(const QString &programFileName)
{
    const qsizetype dot = programFileName.indexOf(u'.');
    const QString stem = dot < 0 ? programFileName : programFileName.left(dot);
    if (stem.isEmpty())
        return stem;
    return stem.left(1) + stem.mid(1).toLower();
}

} // namespace kpxml
