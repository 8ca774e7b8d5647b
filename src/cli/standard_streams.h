// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kpxml::cli {

// Makes standard output and standard error carry the command line's UTF-8 bytes unchanged, for
// the life of the object. On Linux they already do. On Windows the C runtime would turn every LF
// into CR LF, so the streams are switched to binary (a redirected output holds the same bytes as
// on Linux), and a console is told to show UTF-8 (its code page is otherwise the system's, 936
// on a Chinese Windows, which would show the Chinese messages garbled) and gets its own code page
// back at the end, since the console outlives the program.
class Utf8StandardStreams
{
public:
    Utf8StandardStreams();
    ~Utf8StandardStreams();
    Utf8StandardStreams(const Utf8StandardStreams &) = delete;
    Utf8StandardStreams &operator=(const Utf8StandardStreams &) = delete;

private:
    unsigned m_consoleCodePage = 0; // the console's own, to restore; 0: none changed
};

} // namespace kpxml::cli
