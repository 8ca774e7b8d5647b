// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace kpxml {

// Tahoma where the system has it, otherwise the system's sans-serif, at a character height in
// pixels: the window is laid out in pixels, so its fonts must not grow with the screen's DPI.
QFont windowFont(int pixelSize);

} // namespace kpxml
