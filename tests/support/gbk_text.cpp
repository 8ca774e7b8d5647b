// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Out of the header: <windows.h> would bring its macros (FormatMessage, ...) into every test.
#include "support/gbk_text.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QStringDecoder>
#include <QStringEncoder>
#endif

namespace kpxml::test {

// Converts between GBK bytes and QString for the tests, with code page 936 on Windows and Qt's
// string converters elsewhere; undecodable bytes give nullopt, which a test can tell from empty
// text.
std::optional<QString> fromGbk(const QByteArray &gbk)
{
    // Decided here because MultiByteToWideChar returns 0 for a length of 0, which the size check
    // below would take for a failure.
    if (gbk.isEmpty())
        return QString();
#ifdef Q_OS_WIN
    const int length = static_cast<int>(gbk.size());
    const int size =
        MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.constData(), length, nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    QString text(size, Qt::Uninitialized);
    MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.constData(), length,
                        reinterpret_cast<wchar_t *>(text.data()), size);
    return text;
#else
    QStringDecoder decode("GBK");
    if (!decode.isValid())
        return std::nullopt;
    // Assigning to a QString is what runs the conversion, so hasError has something to report only
    // after this line.
    QString text = decode(gbk);
    if (decode.hasError())
        return std::nullopt;
    return text;
#endif
}

QByteArray toGbk(const QString &text)
{
    if (text.isEmpty())
        return {};
#ifdef Q_OS_WIN
    // On Windows wchar_t is 16 bits wide, so the UTF-16 units can be passed as they are.
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(936, 0, wide, length, nullptr, 0, nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(936, 0, wide, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
#else
    QStringEncoder encode("GBK");
    return encode(text);
#endif
}

} // namespace kpxml::test
