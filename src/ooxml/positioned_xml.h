// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Parses an XML part held in memory and tells the handler where in the bytes each tag starts and
// ends, so that a writer can later copy the untouched stretches of the part as they are. Refuses a
// document type declaration (no entity expansion) and elements nested deeper than the import's
// readers allow (MaxElementDepth).

#include "ooxml/guarded_xml_parser.h"

#include <QByteArray>

#include <cstddef>
#include <string>
#include <string_view>

namespace kpxml::ooxml {

// Where a tag lies in the part: [begin, end). For an empty-element tag ("<a/>") the end event
// has begin == end at the tag's end.
struct TagSpan
{
    qsizetype begin = 0;
    qsizetype end = 0;
};

class PositionedXmlHandler
{
public:
    virtual ~PositionedXmlHandler() = default;
    // Names as "namespace-URI local-name" (kpxml::NamespaceSeparator between), or the bare
    // local name. atts: name, value, ..., nullptr. A handler may throw kpxml::Error.
    virtual void startElement(const char *name, const char **atts, TagSpan span) = 0;
    virtual void endElement(const char *name, TagSpan span) = 0;
    virtual void characters(std::string_view text) = 0;
};

// Throws kpxml::Error naming the part when it is not well-formed, declares a document type or
// nests too deep, or the handler's own error.
void parsePositioned(const QByteArray &xml, const std::string &partName,
                     PositionedXmlHandler &handler);

// The same for a handler that needs no positions (the workbook part read from memory).
void parseWhole(const QByteArray &xml, const std::string &partName, XmlHandler &handler);

// The local name of `name` whatever its namespace (the text after the separator).
const char *anyLocalName(const char *name) noexcept;

} // namespace kpxml::ooxml
