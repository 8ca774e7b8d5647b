// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/gbk_xml_writer.h"

#include "export/gbk_encoding.h"
#include "model/error.h"

#include <QString>

#include <libxml/encoding.h>
#include <libxml/xmlIO.h>

#include <algorithm>
#include <new>
#include <utility>

namespace kpxml {

namespace {

const xmlChar *xml(const char *latin) noexcept
{
    return reinterpret_cast<const xmlChar *>(latin);
}

// XML 1.0 has no way to carry control characters other than tab, LF and CR, nor U+FFFE and
// U+FFFF, and libxml2 writes them raw, which would make the file ill-formed and the whole invoice
// unreadable to the client. They are invisible in a spreadsheet, so they are left out. CR stays
// and is written as &#13;.
bool allowedInXml(char16_t c) noexcept
{
    return (c >= 0x20 && c != 0xFFFE && c != 0xFFFF) || c == u'\t' || c == u'\n' || c == u'\r';
}

// A surrogate without its partner is no character at all; UTF-8 conversion would make it "?".
// It is kept visible as U+FFFD, which the GBK output writes as a character reference.
bool unpairedSurrogate(QStringView text, qsizetype i) noexcept
{
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 == text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

QByteArray xmlText(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && allowedInXml(text[i].unicode()) && !unpairedSurrogate(text, i))
        ++i;
    if (i == text.size())
        return text.toUtf8();
    QString kept = text.first(i).toString();
    for (; i < text.size(); ++i) {
        if (unpairedSurrogate(text, i))
            kept.append(QChar::ReplacementCharacter);
        else if (allowedInXml(text[i].unicode()))
            kept.append(text[i]);
    }
    return kept.toUtf8();
}

int writeToByteArray(void *context, const char *buffer, int len)
{
    static_cast<QByteArray *>(context)->append(buffer, len);
    return len;
}

} // namespace

GbkXmlWriter::GbkXmlWriter(bool indented)
    : m_indented(indented)
{
    xmlCharEncodingHandler *gbk = gbkEncodingHandler();
    if (!gbk)
        throw Error(QStringLiteral("无法生成GBK编码的发票文件：系统缺少GBK编码转换"));
    m_out = xmlOutputBufferCreateIO(writeToByteArray, nullptr, &m_bytes, gbk);
    if (!m_out)
        throw std::bad_alloc();
    raw("<?xml version=\"1.0\" encoding=\"GBK\"?>\n");
}

GbkXmlWriter::~GbkXmlWriter()
{
    if (m_out)
        xmlOutputBufferClose(m_out);
}

void GbkXmlWriter::openRoot(const char *name)
{
    startTag(name);
    m_hasChild.push_back(false);
}

void GbkXmlWriter::closeRoot(const char *name)
{
    m_hasChild.pop_back();
    endTag(name);
    raw("\n");
}

void GbkXmlWriter::open(const char *name)
{
    before();
    startTag(name);
    m_hasChild.push_back(false);
}

void GbkXmlWriter::close(const char *name)
{
    m_hasChild.pop_back();
    endTag(name);
    after();
}

void GbkXmlWriter::textElement(const char *name, QStringView text)
{
    before();
    startTag(name);
    if (!text.isEmpty()) {
        const QByteArray utf8 = xmlText(text);
        if (xmlOutputBufferWriteEscape(m_out, xml(utf8.constData()), nullptr) < 0)
            m_failed = true;
    }
    endTag(name);
    after();
}

QByteArray GbkXmlWriter::finish()
{
    const int closed = xmlOutputBufferClose(m_out);
    m_out = nullptr;
    if (closed < 0 || m_failed)
        throw Error(QStringLiteral("无法生成GBK编码的发票文件：编码转换失败"));
    return std::move(m_bytes);
}

void GbkXmlWriter::raw(const char *text)
{
    if (xmlOutputBufferWriteString(m_out, text) < 0)
        m_failed = true;
}

void GbkXmlWriter::startTag(const char *name)
{
    raw("<");
    raw(name);
    raw(">");
}

void GbkXmlWriter::endTag(const char *name)
{
    raw("</");
    raw(name);
    raw(">");
}

void GbkXmlWriter::lineBreak()
{
    static constexpr char spaces[] = "\n                                        ";
    const std::size_t level = std::min<std::size_t>(m_hasChild.size() - 1, (sizeof spaces - 2) / 2);
    if (xmlOutputBufferWrite(m_out, static_cast<int>(1 + 2 * level), spaces) < 0)
        m_failed = true;
}

void GbkXmlWriter::before()
{
    if (!m_indented)
        return;
    if (!m_hasChild.back())
        lineBreak();
    m_hasChild.back() = true;
    raw("  ");
}

void GbkXmlWriter::after()
{
    if (m_indented)
        lineBreak();
}

} // namespace kpxml
