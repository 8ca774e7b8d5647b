// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/gbk_xml_writer.h"

#include <QTest>

using namespace kpxml;

// Checks the bytes GbkXmlWriter produces at two levels. The layout test builds one small nested
// document through document() and compares the whole output, indented and plain. The text test
// sends one string at a time through textOf(), which strips the fixed frame so that a table row
// states just the encoded text. Both build in the same order: openRoot, then elements with every
// open matched by a close, closeRoot, and finish for the bytes.
class GbkXmlWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void testLayout_data();
    void testLayout();
    void testTexts_data();
    void testTexts();
};

namespace {

// A document of the invoice file's shape: a root, a nested element, texts (one empty).
QByteArray document(bool indented)
{
    GbkXmlWriter writer(indented);
    writer.openRoot("Kp");
    writer.textElement("Version", u"2.0");
    writer.open("Fpxx");
    writer.textElement("Zsl", u"1");
    writer.open("Fpsj");
    // A null view still gets a start and an end tag; both layouts expect the pair, not a
    // self-closing tag.
    writer.textElement("Bz", QStringView());
    writer.close("Fpsj");
    // Closed without a child, this element keeps its end tag on the line of its start tag even
    // when indented, while the end tag of Fpsj, which has a child, goes on a line of its own.
    writer.open("Empty");
    writer.close("Empty");
    writer.close("Fpxx");
    writer.closeRoot("Kp");
    return writer.finish();
}

QByteArray textOf(QStringView text)
{
    GbkXmlWriter writer(false);
    writer.openRoot("T");
    writer.textElement("a", text);
    writer.closeRoot("T");
    const QByteArray bytes = writer.finish();
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<T><a>";
    const QByteArray tail = "</a></T>\n";
    // With another frame the cut below would take the wrong bytes or a negative length. The whole
    // output comes back behind a message instead, which equals no expected value and so shows up
    // in the failed comparison.
    if (!bytes.startsWith(head) || !bytes.endsWith(tail))
        return "unexpected document: " + bytes;
    return bytes.sliced(head.size(), bytes.size() - head.size() - tail.size());
}

} // namespace

void GbkXmlWriterTest::testLayout_data()
{
    QTest::addColumn<bool>("indented");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("indented") << true
                              << QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
                                            "<Kp>\n"
                                            "  <Version>2.0</Version>\n"
                                            "  <Fpxx>\n"
                                            "    <Zsl>1</Zsl>\n"
                                            "    <Fpsj>\n"
                                            "      <Bz></Bz>\n"
                                            "    </Fpsj>\n"
                                            "    <Empty></Empty>\n"
                                            "  </Fpxx>\n"
                                            "</Kp>\n");
    QTest::newRow("plain") << false
                           << QByteArray(
                                  "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
                                  "<Kp><Version>2.0</Version><Fpxx><Zsl>1</Zsl><Fpsj><Bz></Bz>"
                                  "</Fpsj><Empty></Empty></Fpxx></Kp>\n");
}

void GbkXmlWriterTest::testLayout()
{
    QFETCH(bool, indented);
    QFETCH(QByteArray, bytes);
    QCOMPARE(document(indented), bytes);
}

// What a text becomes in the file: GBK where GBK has the character, a character reference where
// it has none, the markup characters and CR escaped, what XML cannot carry left out.
void GbkXmlWriterTest::testTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << QStringLiteral("M6 x 20") << QByteArray("M6 x 20");
    QTest::newRow("Chinese") << QStringLiteral("甲公司") << QByteArray("\xBC\xD7\xB9\xAB\xCB\xBE");
    QTest::newRow("full-width") << QStringLiteral("（１）")
                                << QByteArray("\xA3\xA8\xA3\xB1\xA3\xA9");
    QTest::newRow("markup") << QStringLiteral("a<b>&\"c'") << QByteArray("a&lt;b&gt;&amp;\"c'");
    // U+1F600 is two UTF-16 units in the string but must become one reference; 0x1F600 is 128512
    // in decimal.
    QTest::newRow("outside GBK") << QStringLiteral("x\U0001F600y") << QByteArray("x&#128512;y");
    // A parser turns a bare CR LF into one LF, so the CR survives only as a reference. LF and tab
    // go out as they are.
    QTest::newRow("line breaks") << QStringLiteral("a\r\nb\tc") << QByteArray("a&#13;\nb\tc");
    QTest::newRow("control characters")
        << QStringLiteral("a\x01\x1F\uFFFE\uFFFF") + QChar(u'b') << QByteArray("ab");
    // U+D800 without a low surrogate after it is no character. U+FFFD, 65533 in decimal, takes its
    // place, and the z that follows is kept.
    QTest::newRow("lone surrogate")
        << QString(QChar(0xD800)) + QStringLiteral("z") << QByteArray("&#65533;z");
}

void GbkXmlWriterTest::testTexts()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(textOf(text), bytes);
}

QTEST_APPLESS_MAIN(GbkXmlWriterTest)
#include "gbk_xml_writer_test.moc"
