// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringView>

#include <vector>

struct _xmlOutputBuffer;

namespace kpxml {

// Writes an XML document in GBK, in document order, straight into libxml2's output buffer, which
// escapes texts and encodes exactly as libxml2's tree serializer does (characters outside GBK
// become numeric character references), without a node allocated per element: an invoice of
// 100,000 rows holds 1.5 million elements.
//
// Indented, every element appended to an element is surrounded by whitespace text: a line break
// and the parent's indentation before the first child, one unit (two spaces) before each child,
// a line break and the parent's indentation after it. So an element with children closes on a
// line of its own, and an element with a text stays on one line. Unindented, nothing stands
// between the tags.
class GbkXmlWriter
{
public:
    // Writes the declaration <?xml version="1.0" encoding="GBK"?>.
    explicit GbkXmlWriter(bool indented);
    ~GbkXmlWriter();
    GbkXmlWriter(const GbkXmlWriter &) = delete;
    GbkXmlWriter &operator=(const GbkXmlWriter &) = delete;

    // The document element: no whitespace around it.
    void openRoot(const char *name);
    void closeRoot(const char *name);
    // An element with children, appended to the innermost open element.
    void open(const char *name);
    void close(const char *name);
    // An element with one text, which may be empty (written as a start and an end tag).
    void textElement(const char *name, QStringView text);

    // The encoded document; throws kpxml::Error when libxml2 reported a failure.
    QByteArray finish();

private:
    void raw(const char *text);
    void startTag(const char *name);
    void endTag(const char *name);
    void lineBreak();
    void before();
    void after();

    bool m_indented;
    bool m_failed = false;
    QByteArray m_bytes;
    _xmlOutputBuffer *m_out = nullptr;
    std::vector<bool> m_hasChild; // one entry per open element
};

} // namespace kpxml
