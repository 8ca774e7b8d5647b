// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "buyers/register_location.h"

#include <QString>

namespace kpxml {

struct RegisterSettings;

// The register the settings of kpxml.ini choose; without a server, the file at registerFile.
// Settings that cannot be used give a location that refuses to open, with their problem as reason.
RegisterLocation registerLocation(const RegisterSettings &settings, const QString &registerFile);

} // namespace kpxml
