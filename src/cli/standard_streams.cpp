// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/standard_streams.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#endif

namespace kpxml::cli {

#ifdef Q_OS_WIN

namespace {

// Switches both streams to binary and a console to UTF-8 on construction; destruction puts back
// the code page alone, and outside Windows both do nothing. GetConsoleMode fails for a file or
// pipe, which tells a redirected handle from a console.
bool isConsole(DWORD standardHandle)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(standardHandle), &mode) != 0;
}

} // namespace

Utf8StandardStreams::Utf8StandardStreams()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (isConsole(STD_OUTPUT_HANDLE) || isConsole(STD_ERROR_HANDLE)) {
        const UINT own = GetConsoleOutputCP();
        // Remembered only when the change succeeded, so a console already at UTF-8 is left alone
        // by the destructor.
        if (own != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
            m_consoleCodePage = own;
    }
}

Utf8StandardStreams::~Utf8StandardStreams()
{
    if (m_consoleCodePage != 0)
        SetConsoleOutputCP(m_consoleCodePage);
}

#else

Utf8StandardStreams::Utf8StandardStreams() = default;
Utf8StandardStreams::~Utf8StandardStreams() = default;

#endif

} // namespace kpxml::cli
