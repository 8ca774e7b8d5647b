// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The invoice files' GBK, character by character, on both systems: Linux encodes through iconv,
// Windows through its code page 936, and the files must be the same bytes. Every character of the
// Basic Multilingual Plane plus a few beyond it goes through the writer; the digest of what it
// wrote was taken from the Linux build.
#include "export/gbk_xml_writer.h"

#include <QCryptographicHash>
#include <QTest>

using namespace kpxml;

class GbkEncodingTest : public QObject
{
    Q_OBJECT

private slots:
    void testEveryCharacter()
    {
        QString all;
        for (char32_t c = 0x20; c < 0x10000; ++c) {
            if (c < 0xD800 || c > 0xDFFF)
                all.append(QChar(static_cast<char16_t>(c)));
        }
        for (const char32_t c : {0x10000U, 0x20000U, 0x2A6D6U, 0x1F600U, 0x10FFFFU})
            all.append(QString::fromUcs4(&c, 1));
        GbkXmlWriter writer(false);
        writer.openRoot("t");
        writer.textElement("c", all);
        writer.closeRoot("t");
        const QByteArray bytes = writer.finish();

        // Spot checks that say what the digest pins: GBK's two bytes, the euro sign's one byte,
        // the private use area and characters beyond the plane as character references.
        QVERIFY(bytes.contains("\xD6\xD0"));  // 中
        QVERIFY(bytes.contains("\x80"));      // €
        QVERIFY(bytes.contains("&#57344;"));  // U+E000
        QVERIFY(bytes.contains("&#128512;")); // U+1F600
        QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
                 QByteArray("d7c669e54e353c000a6f801773ed3e81d74f6ba2693b827033d0de7116b3fb56"));
    }
};

QTEST_GUILESS_MAIN(GbkEncodingTest)
#include "gbk_encoding_test.moc"
