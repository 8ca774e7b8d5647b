// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ooxml/guarded_xml_parser.h"

#include "model/error.h"

#include <expat.h>

#include <exception>

namespace kpxml::ooxml {

// Runs expat over a part and passes its C callbacks on as XmlHandler calls. State is the user data
// that the callbacks share with the public methods. A callback that meets a handler exception, a
// document type declaration or too deep an element records it there and stops the parser. Once
// expat has returned, finished() rethrows the stored exception or returns false, and stop() gives
// the reason. Input arrives either by alternating buffer() and parseBuffer(), or in a single
// parse() call.
struct GuardedXmlParser::State
{
    XML_Parser parser = nullptr;
    XmlHandler *handler = nullptr;
    std::exception_ptr error;
    int depth = 0;
    bool hasDoctype = false;
    bool tooDeep = false;

    ~State()
    {
        if (parser)
            XML_ParserFree(parser);
    }
};

namespace {

using State = GuardedXmlParser::State;

template<typename F>
void guarded(void *userData, F &&f)
{
    auto *state = static_cast<State *>(userData);
    // The parser may still report the end of an element after it was stopped.
    if (state->error || state->tooDeep || state->hasDoctype)
        return;
    try {
        f(*state);
    } catch (...) {
        // The exception is stored before the stop, so later callbacks see it and skip the handler.
        // XML_FALSE makes the stop final: the parse cannot be resumed.
        state->error = std::current_exception();
        XML_StopParser(state->parser, XML_FALSE);
    }
}

void XMLCALL onStart(void *userData, const XML_Char *name, const XML_Char **atts)
{
    auto *state = static_cast<State *>(userData);
    // Counted before the test, so an element at level 64 is accepted and one at level 65 stops the
    // parse.
    if (++state->depth > MaxElementDepth) {
        // Stopped at the first element too deep, before the parser reads further.
        state->tooDeep = true;
        XML_StopParser(state->parser, XML_FALSE);
        return;
    }
    guarded(userData, [&](State &s) { s.handler->startElement(name, atts); });
}

void XMLCALL onEnd(void *userData, const XML_Char *name)
{
    // Done outside guarded() because onStart counts outside it too; both must stay unconditional
    // to match.
    --static_cast<State *>(userData)->depth;
    guarded(userData, [&](State &s) { s.handler->endElement(name); });
}

void XMLCALL onText(void *userData, const XML_Char *s, int len)
{
    // Expat may split one run of text over several calls, and s is not null-terminated, so the
    // length is needed.
    guarded(userData, [&](State &state) {
        state.handler->characters(std::string_view(s, static_cast<std::size_t>(len)));
    });
}

// A workbook part has no business declaring a DTD; refusing it shuts out entity expansion.
void XMLCALL onDoctype(void *userData, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    auto *state = static_cast<State *>(userData);
    state->hasDoctype = true;
    XML_StopParser(state->parser, XML_FALSE);
}

} // namespace

GuardedXmlParser::GuardedXmlParser(XmlHandler &handler)
    : m_state(std::make_unique<State>())
{
    m_state->parser = XML_ParserCreateNS(nullptr, NamespaceSeparator);
    if (!m_state->parser)
        throw Error(QStringLiteral("内存不足，无法读取工作簿。"));
    m_state->handler = &handler;
    XML_SetUserData(m_state->parser, m_state.get());
    XML_SetElementHandler(m_state->parser, onStart, onEnd);
    XML_SetCharacterDataHandler(m_state->parser, onText);
    XML_SetStartDoctypeDeclHandler(m_state->parser, onDoctype);
}

GuardedXmlParser::~GuardedXmlParser() = default;

void *GuardedXmlParser::buffer(int size)
{
    return XML_GetBuffer(m_state->parser, size);
}

bool GuardedXmlParser::parseBuffer(int length, bool last)
{
    return finished(XML_ParseBuffer(m_state->parser, length, last));
}

bool GuardedXmlParser::parse(std::string_view data)
{
    return finished(
        XML_Parse(m_state->parser, data.data(), static_cast<int>(data.size()), XML_TRUE));
}

bool GuardedXmlParser::finished(int status)
{
    // A handler may also throw during the call that ends the document.
    if (m_state->error)
        std::rethrow_exception(m_state->error);
    return status == XML_STATUS_OK && stop() == Stop::None;
}

GuardedXmlParser::Stop GuardedXmlParser::stop() const
{
    // The two flags are tested before expat's own code: XML_StopParser leaves an "aborted" error
    // there, which would otherwise be taken for NotWellFormed.
    if (m_state->hasDoctype)
        return Stop::Doctype;
    if (m_state->tooDeep)
        return Stop::TooDeep;
    return XML_GetErrorCode(m_state->parser) == XML_ERROR_NONE ? Stop::None : Stop::NotWellFormed;
}

int GuardedXmlParser::line() const
{
    return static_cast<int>(XML_GetCurrentLineNumber(m_state->parser));
}

QString GuardedXmlParser::errorText() const
{
    return QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_state->parser)));
}

long long GuardedXmlParser::tagBegin() const
{
    return static_cast<long long>(XML_GetCurrentByteIndex(m_state->parser));
}

int GuardedXmlParser::tagLength() const
{
    return XML_GetCurrentByteCount(m_state->parser);
}

} // namespace kpxml::ooxml
