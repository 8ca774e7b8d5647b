// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kpxml {

// Where the invoice files of an export go: the user imports them by hand into the invoicing client
// (a day folder under the buyer's folder), or the client's batch import picks them up (its DataIN).
enum class ExportMode { Manual, BatchImport };

} // namespace kpxml
