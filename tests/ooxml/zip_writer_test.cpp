// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/error.h"
#include "ooxml/zip_archive.h"
#include "ooxml/zip_writer.h"

#include <QTest>

using namespace kpxml;
using namespace kpxml::ooxml;

// Builds zip packages in memory with ZipWriter, opens the finished bytes with ZipArchive and
// compares what comes back with what went in. The round trip and the refusal of broken input are
// driven by tables: Qt Test runs the slot ending in _data first, then the slot of the same name
// once per row. The other tests cover copying between archives, duplicate names, the size cap on
// reading and encrypted entries, partly by the text of the exception thrown. Declaring the
// metatype lets a ZipCompression travel in a QVariant, which the table's column needs.
Q_DECLARE_METATYPE(kpxml::ooxml::ZipCompression)

class ZipWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void testRoundTrip_data();
    void testRoundTrip();
    void testCopyKeepsEntries();
    void testRefusesNameTwice();
    void testReadCap();
    void testEncryptedEntry();
    void testNotAZip_data();
    void testNotAZip();
};

namespace {

// Compresses well, and holds every byte value.
QByteArray sample()
{
    // 20000 bytes run through 0 to 255 78 times and then 32 bytes further; the 100000 letters
    // after them bring the total to 120000.
    QByteArray out;
    for (int i = 0; i < 20000; ++i)
        out.append(char(i % 256));
    return out + QByteArray(100000, 'x');
}

} // namespace

void ZipWriterTest::testRoundTrip_data()
{
    QTest::addColumn<ZipCompression>("compression");
    QTest::addColumn<int>("level");
    QTest::newRow("default") << ZipCompression::Default << 0;
    QTest::newRow("stored") << ZipCompression::Store << 0;
    QTest::newRow("deflated fast") << ZipCompression::Deflate << 1;
    QTest::newRow("deflated small") << ZipCompression::Deflate << 9;
}

// What the writer puts in, the reader gets out: names (in order, non-ASCII too), bytes, sizes,
// times; names are found without regard to case.
void ZipWriterTest::testRoundTrip()
{
    QFETCH(ZipCompression, compression);
    QFETCH(int, level);
    ZipEntryOptions options;
    options.compression = compression;
    options.level = level;
    options.modificationTime = 1'700'000'000;

    ZipWriter writer;
    writer.add("[Content_Types].xml", "<Types/>", options);
    writer.add("xl/worksheets/清单.xml", sample(), options);
    writer.add("empty", QByteArray(), options);
    const QByteArray bytes = writer.finish();

    const ZipArchive archive(bytes);
    QCOMPARE(archive.entryCount(), std::uint64_t(3));
    QCOMPARE(archive.entryName(0), std::string("[Content_Types].xml"));
    QCOMPARE(archive.entryName(1), std::string("xl/worksheets/清单.xml"));
    QCOMPARE(archive.read(0, 100), QByteArray("<Types/>"));
    // The cap of 1048576 is far above the 120000 bytes of the entry, so it plays no part here.
    QCOMPARE(archive.read(1, 1 << 20), sample());
    QCOMPARE(archive.claimedSize(1), std::uint64_t(sample().size()));
    // A cap of 0 is enough for an empty entry: the cap is the largest size allowed, not the first
    // one refused.
    QCOMPARE(archive.read(2, 0), QByteArray());
    QCOMPARE(archive.modificationTime(1), std::int64_t(1'700'000'000));
    QCOMPARE(archive.indexOf("[content_types].XML"), std::optional<std::uint64_t>(0));
    // Only a whole name matches; the folder part of an entry's name finds nothing.
    QCOMPARE(archive.indexOf("xl/worksheets"), std::nullopt);
    // Stored data must stand in the package byte for byte, while a deflated one must stay under
    // 60000 bytes, half the sample.
    if (compression == ZipCompression::Store)
        QVERIFY(bytes.contains(sample()));
    else
        QVERIFY(bytes.size() < sample().size() / 2);
}

// Copied entries keep their stored bytes and time; the archive copied from may be read again
// afterwards.
void ZipWriterTest::testCopyKeepsEntries()
{
    ZipEntryOptions old;
    old.modificationTime = 1'000'000'000;
    ZipWriter first;
    first.add("a.xml", sample(), old);
    first.add("b.xml", "<b/>", old);
    const QByteArray original = first.finish();

    const ZipArchive source(original);
    ZipWriter second;
    // Only entry 0 is copied, so the name b.xml is still free in the second writer and the new
    // text can take it.
    second.copy(source, 0);
    second.add("b.xml", "<b>new</b>");
    const QByteArray copy = second.finish();

    const ZipArchive archive(copy);
    QCOMPARE(archive.entryCount(), std::uint64_t(2));
    QCOMPARE(archive.read(0, 1 << 20), sample());
    QCOMPARE(archive.modificationTime(0), std::int64_t(1'000'000'000));
    QCOMPARE(archive.read(1, 100), QByteArray("<b>new</b>"));
    QCOMPARE(source.read(1, 100), QByteArray("<b/>"));
}

void ZipWriterTest::testRefusesNameTwice()
{
    ZipWriter writer;
    writer.add("a.xml", "1");
    // The second add must throw before it changes anything, as the finished archive below still
    // holds one entry with the first text.
    QVERIFY_THROWS_EXCEPTION(Error, writer.add("a.xml", "2"));
    // The writer goes on with what it had.
    const ZipArchive archive(writer.finish());
    QCOMPARE(archive.entryCount(), std::uint64_t(1));
    QCOMPARE(archive.read(0, 10), QByteArray("1"));
}

// The cap holds whatever size the archive claims.
void ZipWriterTest::testReadCap()
{
    ZipWriter writer;
    writer.add("big", sample());
    const ZipArchive archive(writer.finish());
    const auto size = std::uint64_t(sample().size());
    QCOMPARE(archive.read(0, size).size(), sample().size());
    try {
        // One byte less than the entry needs, 119999 for 120000, must already throw; the read
        // above shows that the exact size passes.
        archive.read(0, size - 1);
        QFAIL("no refusal");
    } catch (const PartTooLarge &e) {
        // The message names the part with a leading slash, which the entry name given to the
        // writer lacks.
        QCOMPARE(e.message(), QStringLiteral("部件“/big”过大"));
    }
}

void ZipWriterTest::testEncryptedEntry()
{
    ZipEntryOptions secret;
    secret.password = "secret";
    ZipWriter writer;
    writer.add("xl/workbook.xml", "<workbook/>", secret);
    const ZipArchive archive(writer.finish());
    try {
        // Opening the archive succeeds with an encrypted entry in it; the refusal comes when that
        // entry is read.
        archive.read(0, 100);
        QFAIL("no refusal");
    } catch (const Error &e) {
        QCOMPARE(e.message(), QStringLiteral("部件“/xl/workbook.xml”已加密"));
    }
}

void ZipWriterTest::testNotAZip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("empty");
    ZipWriter writer;
    writer.add("a", sample());
    const QByteArray zip = writer.finish();

    QTest::newRow("no bytes") << QByteArray() << true;
    QTest::newRow("no entries") << ZipWriter().finish() << true;
    // Starts with the signature of a zip's local file header, so a look at the first four bytes
    // alone would take it for a zip.
    QTest::newRow("text") << QByteArray("PK\x03\x04 not really") << false;
    // A zip keeps its central directory at the end, so the first half has lost the list of
    // entries.
    QTest::newRow("cut short") << zip.left(zip.size() / 2) << false;
}

void ZipWriterTest::testNotAZip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, empty);
    try {
        ZipArchive archive(bytes);
        QFAIL("opened");
    } catch (const NotAZip &e) {
        // An empty reason marks input that holds nothing, either no bytes or no entries; broken
        // input must give a reason.
        QCOMPARE(e.reason().isEmpty(), empty);
        QVERIFY(e.message().startsWith(QStringLiteral("不是有效的xlsx工作簿")));
    }
}

QTEST_APPLESS_MAIN(ZipWriterTest)
#include "zip_writer_test.moc"
