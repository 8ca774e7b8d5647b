// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// GBK for reading the invoice files back in tests. Qt converts GBK where it is built with ICU (the
// Linux build); the Windows build's Qt has no ICU, so there Windows' own code page 936 does it.
// Both are strict: a byte sequence that is not GBK is an error, never a replacement character.

#include <QByteArray>
#include <QString>

#include <optional>

namespace kpxml::test {

// The text of GBK bytes; nothing when they are not GBK.
std::optional<QString> fromGbk(const QByteArray &gbk);

// The GBK bytes of a text the tests write (every character of it has GBK bytes).
QByteArray toGbk(const QString &text);

} // namespace kpxml::test
