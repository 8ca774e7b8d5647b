// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

class QWidget;

namespace kpxml {

// Tahoma where the system has it, otherwise the system's sans-serif, at a character height in
// pixels: the window is laid out in pixels, so its fonts must not grow with the screen's DPI.
QFont windowFont(int pixelSize);

// The header's edits and drop-downs: blue text at 11 px. A disabled one keeps the style's grey,
// so that it looks out of use.
void setFieldLook(QWidget *field);

} // namespace kpxml
