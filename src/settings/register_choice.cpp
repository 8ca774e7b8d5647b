// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/register_choice.h"

#include "settings/program_settings.h"

namespace kpxml {

// Turns parsed settings into a register location: the server's connection string or the file path
// first, then the refusal and the lock wait on top.
RegisterLocation registerLocation(const RegisterSettings &settings, const QString &registerFile)
{
    RegisterLocation location = settings.onServer ? RegisterLocation::server(settings.connection)
                                                  : RegisterLocation::file(registerFile);
    // A password key leaves onServer false, so this text alone marks the resulting file location
    // as refused.
    location.refusal = settings.problem;
    if (settings.lockWait)
        location.lockWait = *settings.lockWait;
    return location;
}

} // namespace kpxml
