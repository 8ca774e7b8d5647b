// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ooxml/positioned_xml.h"

#include "model/error.h"
#include "ooxml/guarded_xml_parser.h"
#include "ooxml/package.h"

#include <cstring>

namespace kpxml::ooxml {

namespace {

// Hands the events on with the bytes of the tag that raised them.
class PositionedEvents final : public XmlHandler
{
public:
    explicit PositionedEvents(PositionedXmlHandler &handler)
        : m_handler(handler)
    {
    }
    // The parser needs its handler at construction, so the handler learns of the parser only
    // afterwards. This must happen before parsing starts, as span() dereferences the pointer.
    void attach(const GuardedXmlParser &parser) { m_parser = &parser; }

    void startElement(const char *name, const char **atts) override
    {
        m_handler.startElement(name, atts, span());
    }
    void endElement(const char *name) override { m_handler.endElement(name, span()); }
    void characters(std::string_view text) override { m_handler.characters(text); }

private:
    // Valid only during a start or end event, while expat's position is that of the tag. For a
    // self-closing tag of four bytes at offset 10, the start event gives 10 to 14 and the end
    // event the empty span 14 to 14.
    TagSpan span() const
    {
        const auto begin = static_cast<qsizetype>(m_parser->tagBegin());
        return {begin, begin + m_parser->tagLength()};
    }

    PositionedXmlHandler &m_handler;
    const GuardedXmlParser *m_parser = nullptr;
};

} // namespace

// Cuts at the last separator because a namespace URI might itself hold a space, while a local name
// cannot. A name without a namespace is returned whole.
const char *anyLocalName(const char *name) noexcept
{
    const char *space = std::strrchr(name, NamespaceSeparator);
    return space ? space + 1 : name;
}

namespace {

// The part's name in the words of a parse that stopped short.
[[noreturn]] void refuse(const GuardedXmlParser &parser, const std::string &partName)
{
    const QString part = partLabel(partName);
    // Reached only when parse() returned false; a handler's own exception has been rethrown by
    // then and keeps its own message.
    switch (parser.stop()) {
    case GuardedXmlParser::Stop::TooDeep:
        throw Error(
            QStringLiteral("部件%1已损坏（元素嵌套超过%2层）").arg(part).arg(MaxElementDepth));
    case GuardedXmlParser::Stop::Doctype:
        throw Error(QStringLiteral("部件%1含有文档类型声明，不予读取").arg(part));
    default:
        throw Error(QStringLiteral("部件%1不是有效的XML（第%2行：%3）")
                        .arg(part)
                        .arg(parser.line())
                        .arg(parser.errorText()));
    }
}

} // namespace

void parsePositioned(const QByteArray &xml, const std::string &partName,
                     PositionedXmlHandler &handler)
{
    PositionedEvents events(handler);
    GuardedXmlParser parser(events);
    events.attach(parser);
    // One call over the whole part keeps the byte positions those of `xml`.
    if (!parser.parse(std::string_view(xml.constData(), static_cast<std::size_t>(xml.size()))))
        refuse(parser, partName);
}

// For handlers that need no byte positions: they are connected to the parser directly, without
// PositionedEvents between, and failures are worded as in parsePositioned().
void parseWhole(const QByteArray &xml, const std::string &partName, XmlHandler &handler)
{
    GuardedXmlParser parser(handler);
    if (!parser.parse(std::string_view(xml.constData(), static_cast<std::size_t>(xml.size()))))
        refuse(parser, partName);
}

} // namespace kpxml::ooxml
