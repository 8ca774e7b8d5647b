// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/gbk_encoding.h"

#include <QtGlobal>

#include <libxml/encoding.h>

#ifdef Q_OS_WIN
#include <windows.h>

#include <array>
#include <cstdint>
#endif

namespace kpxml {

#ifndef Q_OS_WIN

xmlCharEncodingHandler *gbkEncodingHandler()
{
    return xmlFindCharEncodingHandler("GBK");
}

#else

namespace {

// GBK bytes of every character of the Basic Multilingual Plane: one byte below 0x80 (and 0x80
// itself, the euro sign), two bytes above, 0 where GBK has no character. Taken once from Windows'
// code page 936, less what the code page has beyond GBK as Linux's iconv knows it: the private use
// area (U+E000-U+F8FF), which code page 936 maps into GBK's user-defined rows. Characters outside
// the table (supplementary planes) have no GBK bytes either. So both builds write the same file.
class Gbk936Table
{
public:
    Gbk936Table()
    {
        for (char32_t c = 0; c < 0x80; ++c)
            m_bytes[c] = static_cast<std::uint16_t>(c);
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0xE000 && c <= 0xF8FF))
                continue;
            const wchar_t wide = static_cast<wchar_t>(c);
            char out[4];
            BOOL usedDefault = FALSE;
            const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, &wide, 1, out, sizeof out,
                                              nullptr, &usedDefault);
            if (usedDefault || n < 1 || n > 2)
                continue;
            const auto b0 = static_cast<unsigned char>(out[0]);
            m_bytes[c] = n == 1
                ? b0
                : static_cast<std::uint16_t>(b0 << 8 | static_cast<unsigned char>(out[1]));
        }
    }

    // 0: no GBK character
    std::uint16_t operator[](char32_t c) const { return c < m_bytes.size() ? m_bytes[c] : 0; }

private:
    std::array<std::uint16_t, 0x10000> m_bytes{};
};

const Gbk936Table &table()
{
    static const Gbk936Table gbk; // thread-safe once
    return gbk;
}

// libxml2's output function: UTF-8 in, GBK out. Stops at a character GBK lacks and answers -2
// with what it did so far, so that libxml2 writes that character as a character reference and
// goes on, as it does with iconv; stops without an error when the output is full.
int utf8ToGbk(unsigned char *out, int *outLength, const unsigned char *in, int *inLength)
{
    const Gbk936Table &gbk = table();
    const int inEnd = *inLength;
    const int outEnd = *outLength;
    int i = 0;
    int o = 0;
    int result = 0;
    while (i < inEnd) {
        const unsigned char lead = in[i];
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > inEnd)
            break; // the rest of a character comes with the next call
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k)
            c = c << 6 | (in[i + k] & 0x3F);
        const std::uint16_t bytes = gbk[c];
        if (bytes == 0 && c != 0) {
            result = -2;
            break;
        }
        const int size = bytes > 0xFF ? 2 : 1;
        if (o + size > outEnd)
            break;
        if (size == 2)
            out[o++] = static_cast<unsigned char>(bytes >> 8);
        out[o++] = static_cast<unsigned char>(bytes & 0xFF);
        i += length;
    }
    *inLength = i;
    *outLength = o;
    return result == 0 ? o : result;
}

} // namespace

xmlCharEncodingHandler *gbkEncodingHandler()
{
    // Registered once under the name the writer asks for; libxml2 keeps it for the process.
    static xmlCharEncodingHandler *const handler = [] {
        table();
        return xmlNewCharEncodingHandler("GBK", nullptr, utf8ToGbk);
    }();
    return handler;
}

#endif

} // namespace kpxml
