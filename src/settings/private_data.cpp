// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/private_data.h"

#include "settings/data_places.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace kpxml {

void keepNewDataPrivate(const DataPlaces &places)
{
#ifdef Q_OS_UNIX
    // Every file and folder is then made with at most rw------- / rwx------: the folders through
    // mkdir, the invoice files through QSaveFile and the register's temporary file alike.
    if (places.perUser)
        ::umask(S_IRWXG | S_IRWXO);
#else
    // A Windows profile's folders are the user's own already.
    Q_UNUSED(places);
#endif
}

} // namespace kpxml
