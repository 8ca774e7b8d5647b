// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/error.h"
#include "ooxml/positioned_xml.h"

#include <QTest>

using namespace kpxml;
using namespace kpxml::ooxml;

// Checks that parsing a part held in memory reports, with every tag, the byte range where the tag
// stands, and that refusals and handler errors reach the caller as Error. Recorder turns each
// event into a string and cuts the tag out of its own copy of the input, so its bytes must be set
// before the parse starts. Ignorer does nothing and lets parseWhole run on the same bad input,
// where it must give the same message.
class PositionedXmlTest : public QObject
{
    Q_OBJECT

private slots:
    void testSpans();
    void testNames();
    void testRefusals_data();
    void testRefusals();
    void testHandlerError();
};

namespace {

// Each event as "start a [begin,end)", "end a [begin,end)" or "text …".
class Recorder final : public PositionedXmlHandler
{
public:
    QByteArray bytes;
    QStringList events;
    // Local name of the element whose start tag makes the handler throw. Left empty it matches
    // nothing, as an XML name has at least one character.
    QString throwAt;

    void startElement(const char *name, const char **, TagSpan span) override
    {
        // Recorded before the throw, so the start tag that causes the error still counts among the
        // events.
        record(QStringLiteral("start"), name, span);
        if (QString::fromUtf8(anyLocalName(name)) == throwAt)
            throw Error(QStringLiteral("不要%1").arg(throwAt));
    }
    void endElement(const char *name, TagSpan span) override
    {
        record(QStringLiteral("end"), name, span);
    }
    void characters(std::string_view text) override
    {
        events.append(QStringLiteral("text ")
                      + QString::fromUtf8(text.data(), qsizetype(text.size())));
    }

private:
    void record(const QString &what, const char *name, TagSpan span)
    {
        // The span is half-open and counts bytes, so it is cut from the UTF-8 before decoding. All
        // three values go into one arg call, which keeps a % in the tag text from being taken for
        // a marker.
        events.append(QStringLiteral("%1 %2 %3")
                          .arg(what, QString::fromUtf8(anyLocalName(name)),
                               QString::fromUtf8(bytes.mid(span.begin, span.end - span.begin))));
    }
};

class Ignorer final : public XmlHandler
{
public:
    void startElement(const char *, const char **) override { }
    void endElement(const char *) override { }
    void characters(std::string_view) override { }
};

QByteArray nested(int levels)
{
    // nested(2) gives <x><x></x></x>, so the depth equals the argument.
    return QByteArray("<x>").repeated(levels) + QByteArray("</x>").repeated(levels);
}

} // namespace

// The span of every tag is its bytes in the part, whatever the prefix, attributes or entities
// around it; an empty-element tag ends where it ends, with nothing of its own.
void PositionedXmlTest::testSpans()
{
    Recorder recorder;
    // The é takes two bytes, so spans counted in characters would be wrong for every tag after it.
    recorder.bytes = "<?xml version=\"1.0\"?>\n<x:a xmlns:x=\"urn:a\" k='&lt;'>é&amp;"
                     "<x:b  r=\"1\" /><c>t</c>\n</x:a >";
    parsePositioned(recorder.bytes, "p.xml", recorder);
    // The entity arrives as a text event of its own, already decoded. "end b " finishes with the
    // blank of the format because the span of that end is empty.
    const QStringList expected = {
        QStringLiteral("start a <x:a xmlns:x=\"urn:a\" k='&lt;'>"),
        QStringLiteral("text é"),
        QStringLiteral("text &"),
        QStringLiteral("start b <x:b  r=\"1\" />"),
        QStringLiteral("end b "),
        QStringLiteral("start c <c>"),
        QStringLiteral("text t"),
        QStringLiteral("end c </c>"),
        QStringLiteral("text \n"),
        QStringLiteral("end a </x:a >"),
    };
    QCOMPARE(recorder.events, expected);

    // 64 levels are the most a part may nest.
    Recorder deep;
    deep.bytes = nested(64);
    parsePositioned(deep.bytes, "p.xml", deep);
    // 64 start tags and 64 end tags make 128 events; the refusal table goes one level deeper.
    QCOMPARE(deep.events.size(), 128);
}

void PositionedXmlTest::testNames()
{
    // With a namespace the parser reports the URI, a blank and the local name; without one, the
    // name alone.
    QCOMPARE(QByteArray(anyLocalName("urn:a sheetData")), QByteArray("sheetData"));
    QCOMPARE(QByteArray(anyLocalName("sheetData")), QByteArray("sheetData"));
}

// Both parses refuse what the streaming parse refuses, naming the part.
void PositionedXmlTest::testRefusals_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    QTest::newRow("document type") << QByteArray("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>")
                                   << QStringLiteral("部件“/xl/p.xml”含有文档类型声明，不予读取");
    QTest::newRow("too deep") << nested(65)
                              << QStringLiteral("部件“/xl/p.xml”已损坏（元素嵌套超过64层）");
    QTest::newRow("not well-formed")
        << QByteArray("<a>\n<b></a>")
        << QStringLiteral("部件“/xl/p.xml”不是有效的XML（第2行：mismatched tag）");
    QTest::newRow("empty") << QByteArray()
                           << QStringLiteral(
                                  "部件“/xl/p.xml”不是有效的XML（第1行：no element found）");
}

void PositionedXmlTest::testRefusals()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    Recorder recorder;
    recorder.bytes = xml;
    try {
        parsePositioned(xml, "xl/p.xml", recorder);
        // QFAIL returns from the slot, so a parse that throws nothing cannot pass as a refusal.
        QFAIL("no refusal");
    } catch (const Error &e) {
        QCOMPARE(e.message(), message);
    }
    Ignorer whole;
    try {
        parseWhole(xml, "xl/p.xml", whole);
        QFAIL("no refusal");
    } catch (const Error &e) {
        QCOMPARE(e.message(), message);
    }
}

// The handler's own error reaches the caller as it is, and the parse stops there.
void PositionedXmlTest::testHandlerError()
{
    Recorder recorder;
    recorder.bytes = "<a><b/><c/></a>";
    recorder.throwAt = QStringLiteral("b");
    try {
        parsePositioned(recorder.bytes, "p.xml", recorder);
        QFAIL("no error");
    } catch (const Error &e) {
        QCOMPARE(e.message(), QStringLiteral("不要b"));
    }
    // Only the start tags of a and b were seen: after the throw there is neither an end for b nor
    // a start for c.
    QCOMPARE(recorder.events.size(), 2);
}

QTEST_APPLESS_MAIN(PositionedXmlTest)
#include "positioned_xml_test.moc"
