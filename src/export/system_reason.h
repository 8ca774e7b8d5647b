// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <system_error>

namespace kpxml {

// The system's reason for a failed file operation, for a message to the user: the common ones in
// Chinese (no space left, file too large, permission denied, read-only disk), others in the
// system's own words.
QString systemReason(const std::error_code &error);

} // namespace kpxml
