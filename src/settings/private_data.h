// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kpxml {

struct DataPlaces;

// An installed program keeps a clerk's buyers (tax numbers, bank accounts) and invoices (amounts)
// in the user's own folders, and on a machine with several accounts no other account may read
// them: the usual session umask (022, or 002) would leave every file readable by all. From this
// call on, everything the program makes is for its owner only, whatever the umask: the data and
// output folders (0700), the register, the invoice files and the day and buyer folders (0600 and
// 0700). What exists already keeps its mode, so a register the clerk shared on purpose stays
// shared. A portable program changes nothing: a copied folder is shared as its owner set it up.
//
// Called once at start-up, before anything is made. The umask is the whole process's: nothing
// the program writes anywhere afterwards is readable by other accounts.
void keepNewDataPrivate(const DataPlaces &places);

} // namespace kpxml
