// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/positioned_xml.h"

#include "import/xlsx_package.h"
#include "model/error.h"

#include <expat.h>

#include <cstring>
#include <exception>
#include <memory>

namespace kpxml::einvoice {

namespace {

struct ParserDeleter
{
    void operator()(XML_ParserStruct *p) const noexcept { XML_ParserFree(p); }
};

// Exceptions must not unwind through expat's C frames: a callback stores the first one and stops
// the parser, and the caller rethrows it.
struct Context
{
    XML_Parser parser = nullptr;
    PositionedXmlHandler *handler = nullptr;
    std::exception_ptr error;
    int depth = 0;
    bool tooDeep = false;
    bool hasDoctype = false;
};

TagSpan currentSpan(XML_Parser parser)
{
    const auto begin = static_cast<qsizetype>(XML_GetCurrentByteIndex(parser));
    return {begin, begin + XML_GetCurrentByteCount(parser)};
}

template<typename F>
void guarded(void *userData, F &&f)
{
    auto *ctx = static_cast<Context *>(userData);
    if (ctx->error || ctx->tooDeep)
        return;
    try {
        f(*ctx);
    } catch (...) {
        ctx->error = std::current_exception();
        XML_StopParser(ctx->parser, XML_FALSE);
    }
}

void XMLCALL onStart(void *userData, const XML_Char *name, const XML_Char **atts)
{
    guarded(userData, [&](Context &c) {
        if (++c.depth > xlsx::MaxElementDepth) {
            c.tooDeep = true;
            XML_StopParser(c.parser, XML_FALSE);
            return;
        }
        c.handler->startElement(name, atts, currentSpan(c.parser));
    });
}

void XMLCALL onEnd(void *userData, const XML_Char *name)
{
    guarded(userData, [&](Context &c) {
        --c.depth;
        c.handler->endElement(name, currentSpan(c.parser));
    });
}

void XMLCALL onText(void *userData, const XML_Char *s, int len)
{
    guarded(userData, [&](Context &c) {
        c.handler->characters(std::string_view(s, static_cast<std::size_t>(len)));
    });
}

void XMLCALL onDoctype(void *userData, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    auto *ctx = static_cast<Context *>(userData);
    ctx->hasDoctype = true;
    XML_StopParser(ctx->parser, XML_FALSE);
}

} // namespace

const char *anyLocalName(const char *name) noexcept
{
    const char *space = std::strrchr(name, xlsx::NamespaceSeparator);
    return space ? space + 1 : name;
}

void parsePositioned(const QByteArray &xml, const std::string &partName,
                     PositionedXmlHandler &handler)
{
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(
        XML_ParserCreateNS(nullptr, xlsx::NamespaceSeparator));
    if (!parser)
        throw Error(QStringLiteral("内存不足"));
    Context ctx;
    ctx.parser = parser.get();
    ctx.handler = &handler;
    XML_SetUserData(parser.get(), &ctx);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);

    // One call over the whole part keeps the byte indices those of `xml`.
    const XML_Status status =
        XML_Parse(parser.get(), xml.constData(), static_cast<int>(xml.size()), XML_TRUE);
    if (ctx.error)
        std::rethrow_exception(ctx.error);
    const QString part = xlsx::partLabel(partName);
    if (ctx.tooDeep)
        throw Error(QStringLiteral("部件%1已损坏（元素嵌套超过%2层）")
                        .arg(part)
                        .arg(xlsx::MaxElementDepth));
    if (ctx.hasDoctype)
        throw Error(QStringLiteral("部件%1含有文档类型声明，不予读取").arg(part));
    if (status != XML_STATUS_OK)
        throw Error(QStringLiteral("部件%1不是有效的XML（第%2行：%3）")
                        .arg(part)
                        .arg(XML_GetCurrentLineNumber(parser.get()))
                        .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser.get())))));
}

} // namespace kpxml::einvoice
