// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kpxml {

// Whether the window can have a screen, decided before the application object is made: Qt ends a
// program whose platform cannot start with an abort and a hint to reinstall it, which sends a
// clerk who started kpxml without a desktop (a text console, ssh without X forwarding) the wrong
// way. The platform is found as Qt finds it: the -platform option, else QT_QPA_PLATFORM, else the
// session's (XDG_SESSION_TYPE wayland, else xcb); a list ("wayland;xcb") is tried in order. Only
// xcb and wayland need a display; every other platform (offscreen, vnc, eglfs...) is left to Qt.
struct DisplayFacts
{
    QStringList arguments;                            // the command line, the program's name first
    std::function<QString(const char *)> environment; // a variable's value, empty when unset
};

// True when every platform Qt would try needs a display that the environment does not name;
// always false on Windows and macOS.
bool displayMissing(const DisplayFacts &facts);

// The one line for standard error when it is missing.
QString noDisplayMessage();

// The facts of this process, from argc/argv as main() got them.
DisplayFacts currentDisplayFacts(int argc, char **argv);

} // namespace kpxml
