// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/positioned_xml.h"

#include "import/guarded_xml_parser.h"
#include "import/xlsx_package.h"
#include "model/error.h"

#include <cstring>

namespace kpxml::einvoice {

namespace {

// Hands the events on with the bytes of the tag that raised them.
class PositionedEvents final : public xlsx::XmlHandler
{
public:
    explicit PositionedEvents(PositionedXmlHandler &handler)
        : m_handler(handler)
    {
    }
    // The parser needs its handler at construction, so the handler learns of the parser only
    // afterwards. This must run before parse(), since span() uses the pointer without a null
    // check.
    void attach(const xlsx::GuardedXmlParser &parser) { m_parser = &parser; }

    void startElement(const char *name, const char **atts) override
    {
        m_handler.startElement(name, atts, span());
    }
    void endElement(const char *name) override { m_handler.endElement(name, span()); }
    void characters(std::string_view text) override { m_handler.characters(text); }

private:
    // Reads the parser's current position, so it holds only during a tag's own event. The end is
    // exclusive: a tag of 11 bytes at byte 120 gives {120, 131}.
    TagSpan span() const
    {
        const auto begin = static_cast<qsizetype>(m_parser->tagBegin());
        return {begin, begin + m_parser->tagLength()};
    }

    PositionedXmlHandler &m_handler;
    const xlsx::GuardedXmlParser *m_parser = nullptr;
};

} // namespace

// Cuts at the last separator and returns a pointer into `name`, valid only as long as `name` is. A
// name without a namespace comes back whole.
const char *anyLocalName(const char *name) noexcept
{
    const char *space = std::strrchr(name, xlsx::NamespaceSeparator);
    return space ? space + 1 : name;
}

void parsePositioned(const QByteArray &xml, const std::string &partName,
                     PositionedXmlHandler &handler)
{
    PositionedEvents events(handler);
    xlsx::GuardedXmlParser parser(events);
    events.attach(parser);
    // One call over the whole part keeps the byte positions those of `xml`.
    if (parser.parse(std::string_view(xml.constData(), static_cast<std::size_t>(xml.size()))))
        return;
    const QString part = xlsx::partLabel(partName);
    // Nesting depth and a document type get messages of their own. Every other stop is reported as
    // malformed XML with the parser's line and text.
    switch (parser.stop()) {
    case xlsx::GuardedXmlParser::Stop::TooDeep:
        throw Error(QStringLiteral("部件%1已损坏（元素嵌套超过%2层）")
                        .arg(part)
                        .arg(xlsx::MaxElementDepth));
    case xlsx::GuardedXmlParser::Stop::Doctype:
        throw Error(QStringLiteral("部件%1含有文档类型声明，不予读取").arg(part));
    default:
        throw Error(QStringLiteral("部件%1不是有效的XML（第%2行：%3）")
                        .arg(part)
                        .arg(parser.line())
                        .arg(parser.errorText()));
    }
}

} // namespace kpxml::einvoice
