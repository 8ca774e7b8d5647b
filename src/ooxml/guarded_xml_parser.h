// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one way the readers run expat over a part: namespace-aware, refusing a document type
// declaration (no entity expansion) and elements nested deeper than any real part, and keeping
// the handler's exceptions out of expat's C frames.

#include <QString>

#include <memory>
#include <string_view>

struct XML_ParserStruct;

namespace kpxml::ooxml {

// Element and attribute names reach the handlers as "namespace-URI local-name" (one space between),
// or as the bare local name when they have no namespace.
inline constexpr char NamespaceSeparator = ' ';

// Real parts nest about five elements deep (worksheet, sheetData, row, c, is, r, t). A part nested
// deeper than this is damaged or made to exhaust memory: the parser keeps every open element.
inline constexpr int MaxElementDepth = 64;

// Receives the events of one part. A handler may throw kpxml::Error; the parse stops there and the
// error reaches the caller.
class XmlHandler
{
public:
    virtual ~XmlHandler() = default;
    // atts: name, value, name, value, ..., nullptr.
    virtual void startElement(const char *name, const char **atts) = 0;
    virtual void endElement(const char *name) = 0;
    virtual void characters(std::string_view text) = 0;
};

class GuardedXmlParser
{
public:
    // Why a parse stopped short.
    enum class Stop { None, Doctype, TooDeep, NotWellFormed };

    // Throws kpxml::Error when there is no memory for the parser.
    explicit GuardedXmlParser(XmlHandler &handler);
    ~GuardedXmlParser();
    GuardedXmlParser(const GuardedXmlParser &) = delete;
    GuardedXmlParser &operator=(const GuardedXmlParser &) = delete;

    // Streaming: the next bytes go into buffer(size) (nullptr when out of memory), then
    // parseBuffer(length, last). Whole: parse() takes the part in one call, so that the byte
    // positions are those of `data`. Both rethrow the handler's exception; false when the XML
    // stopped (stop() says why).
    void *buffer(int size);
    bool parseBuffer(int length, bool last);
    bool parse(std::string_view data);

    Stop stop() const;
    int line() const;          // where a NotWellFormed part failed
    QString errorText() const; // expat's words for it
    // During an event: the bytes of the tag that raised it, [tagBegin, tagBegin + tagLength).
    long long tagBegin() const;
    int tagLength() const;

    struct State;

private:
    bool finished(int status);

    std::unique_ptr<State> m_state;
};

} // namespace kpxml::ooxml
