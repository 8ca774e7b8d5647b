// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/xls_reader.h"
#include "support/test_data.h"

#include "import/sheet.h"
#include "model/error.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstring>

using namespace kpxml;
using kpxml::test::testData;

namespace {

// Little builders for hand-made workbooks: BIFF8 records and the compound file around them.

QByteArray le16(quint32 v)
{
    // The cast keeps the low 16 bits, so a larger value wraps silently: 0x12345 is stored as the
    // bytes 45 23.
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(static_cast<quint16>(v), b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

QByteArray f64(double v)
{
    // The bits are copied as they are and then put in little-endian order, so even a NaN gets into
    // the file, which the damaged-file rows rely on.
    quint64 bits = 0;
    std::memcpy(&bits, &v, 8);
    QByteArray b(8, '\0');
    qToLittleEndian<quint64>(bits, b.data());
    return b;
}

QByteArray utf16(const QString &s)
{
    // Two bytes for each UTF-16 unit, with no length and no terminator. The count that callers
    // write beside it is QString::size(), which counts the same units.
    QByteArray b;
    for (QChar c : s)
        b += le16(c.unicode());
    return b;
}

QByteArray rec(quint16 type, const QByteArray &data)
{
    // A record is its type, the length of its data, and the data. Nothing is split here: text too
    // long for one record must be cut by the caller into a further 0x003C record, as the CONTINUE
    // tests do.
    return le16(type) + le16(static_cast<quint32>(data.size())) + data;
}

QByteArray bof(quint16 dt, quint16 version = 0x0600)
{
    // The type tells the globals (0x0005), a worksheet (0x0010) and a chart (0x0020) apart. The
    // version is 0x0600 for BIFF8; one damaged-file row passes 0x0500 to get an older format.
    return rec(0x0809, le16(version) + le16(dt) + le32(0) + le32(0) + le32(0));
}

QByteArray eof()
{
    // It has no data, so the whole record is 4 bytes. That is why chopped(4) on a one-sheet
    // workbook removes exactly the end of the sheet.
    return rec(0x000A, {});
}

QByteArray cellHead(int row, int col, int xf = 0)
{
    // These 6 bytes open the single-cell records. Row and column count from 0, and xf is the
    // position of an XF record in the globals, not a number format id.
    return le16(row) + le16(col) + le16(xf);
}

QByteArray number(int row, int col, double v, int xf = 0)
{
    return rec(0x0203, cellHead(row, col, xf) + f64(v));
}

QByteArray rk(int row, int col, quint32 value, int xf = 0)
{
    // The value is the raw RK word. Bit 1 set means a signed integer in the upper 30 bits, clear
    // means the high half of a double; bit 0 set means the result is divided by 100.
    return rec(0x027E, cellHead(row, col, xf) + le32(value));
}

QByteArray labelSst(int row, int col, quint32 index)
{
    // The index counts from 0 into the shared strings and is not checked, so a test can point past
    // the table.
    return rec(0x00FD, cellHead(row, col) + le32(index));
}

QByteArray unicodeString(const QString &s)
{
    // A 16-bit character count, a flag byte 1 for two bytes per character, then the characters.
    // "名称" becomes 02 00 01 and 4 more bytes.
    return le16(static_cast<quint32>(s.size())) + '\x01' + utf16(s);
}

QByteArray label(int row, int col, const QString &s)
{
    return rec(0x0204, cellHead(row, col) + unicodeString(s));
}

QByteArray boolErr(int row, int col, int value, bool isError)
{
    // The second byte decides how the first is read: 1 with the flag 0 is TRUE, while 0x2A with
    // the flag 1 is #N/A.
    return rec(0x0205, cellHead(row, col) + char(value) + char(isError ? 1 : 0));
}

// A formula =1 with the given 8-byte cached result.
QByteArray formula(int row, int col, const QByteArray &result, int xf = 0)
{
    // The last 3 bytes are the formula itself, preceded by their length. The literal needs its
    // explicit size because it ends in a zero byte, which a plain C string would drop.
    return rec(0x0006,
               cellHead(row, col, xf) + result + le16(0) + le32(0) + le16(3)
                   + QByteArray("\x1E\x01\x00", 3));
}

QByteArray taggedResult(int tag, int value)
{
    // Eight bytes in the place of the cached double. FF FF at the end fills the top 16 bits of
    // that double, which marks the result as not a number; the first byte then says text (0),
    // boolean (1), error (2) or empty text (3), and the third carries the boolean or error code.
    return QByteArray(1, char(tag)) + '\0' + char(value) + QByteArray(3, '\0') + "\xFF\xFF";
}

QByteArray window1(int activeTab)
{
    // The active tab is the sixth of nine 16-bit fields and counts from 0. It is written
    // unchecked, so it may point past the last sheet.
    return rec(0x003D,
               le16(0) + le16(0) + le16(0) + le16(0) + le16(0) + le16(activeTab) + le16(0) + le16(1)
                   + le16(600));
}

QByteArray xf(int formatId)
{
    // Only the number format id matters to these tests, the rest is zero. Cells refer to an XF by
    // its position, so the order in which a test adds these records is part of its meaning.
    return rec(0x00E0, le16(0) + le16(formatId) + QByteArray(16, '\0'));
}

QByteArray format(int id, const QString &code)
{
    return rec(0x041E, le16(id) + unicodeString(code));
}

QByteArray sst(const QStringList &strings)
{
    // The table opens with two counts, all uses and distinct strings; both are given the list's
    // size. Everything goes into one record, so this suits short lists only.
    QByteArray data =
        le32(static_cast<quint32>(strings.size())) + le32(static_cast<quint32>(strings.size()));
    for (const QString &s : strings)
        data += unicodeString(s);
    return rec(0x00FC, data);
}

// One sheet for workbook(): cells holds the finished records that go between the sheet's BOF and
// EOF. A state of 1 hides the sheet, and a type of 2 makes it a chart sheet, for which workbook()
// also writes a chart BOF.
struct SheetSpec
{
    QString name;
    QByteArray cells;
    quint8 state = 0;
    quint8 type = 0;
};

// A workbook stream: globals (BOF, WINDOW1, the given records, BOUNDSHEETs, EOF), then the sheets.
QByteArray workbook(const QByteArray &globals, const QList<SheetSpec> &sheets, int activeTab = 0,
                    quint16 version = 0x0600)
{
    auto boundSheet = [](quint32 offset, const SheetSpec &s) {
        // The name's length takes a single byte here, unlike the 16-bit count in unicodeString().
        return rec(0x0085,
                   le32(offset) + char(s.state) + char(s.type) + char(s.name.size()) + '\x01'
                       + utf16(s.name));
    };
    QByteArray head = bof(0x0005, version) + window1(activeTab) + globals;
    // Each BOUNDSHEET holds the position of its sheet's BOF in the stream, which depends on the
    // size of all the globals. The records are therefore measured first with offset 0, as the
    // value does not change their size, and written with the true offsets in the second loop.
    qsizetype offset = head.size() + eof().size();
    for (const SheetSpec &s : sheets)
        offset += boundSheet(0, s).size();
    QByteArray bodies;
    for (const SheetSpec &s : sheets) {
        // bodies is measured before this sheet is added to it, so the sum is where this sheet
        // starts.
        head += boundSheet(static_cast<quint32>(offset + bodies.size()), s);
        bodies += bof(s.type == 2 ? 0x0020 : 0x0010) + s.cells + eof();
    }
    return head + eof() + bodies;
}

QByteArray oneSheet(const QByteArray &cells, const QByteArray &globals = {})
{
    return workbook(globals, {{QStringLiteral("Sheet1"), cells}});
}

// Marks the last sector of a chain in the sector tables.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
// Marks an unused entry in the sector tables and in the list of table sectors.
constexpr quint32 FreeSect = 0xFFFFFFFF;

// The tests fill this by position, as in {9, false, true}, so changing the order of the fields
// would silently change what they build.
struct CfbOptions
{
    // The sector size as a power of two: 9 gives 512 bytes, 12 gives 4096.
    int shift = 9;
    bool mini = false;       // store the stream in the mini stream (it must be under 4096 bytes)
    bool extraDifat = false; // list the table sector in an extra DIFAT sector, not the header
    QString name = QStringLiteral("Workbook");
    bool backwards =
        false; // the stream's sectors stored last first, each chained to the one before it
};

// A compound file with one stream. Sector 0 holds the table, sector 1 the directory, then the
// mini table (mini only), the data, and the extra DIFAT sector last.
QByteArray compound(QByteArray stream, const CfbOptions &o = {})
{
    const int size = 1 << o.shift;
    // The header written below sets 4096 bytes as the limit under which a stream belongs in the
    // mini stream, so an ordinary stream is filled up to it. The zeros end up after the workbook's
    // last record; tests that need the stream to stop right there use mini instead.
    if (!o.mini && stream.size() < 4096)
        stream.append(4096 - stream.size(), '\0');
    const quint32 streamSize = static_cast<quint32>(stream.size());
    QByteArray data = stream;
    // Mini sectors are 64 bytes. The outer % 64 keeps a stream that already fits from getting
    // another 64 bytes.
    if (o.mini)
        data.append((64 - data.size() % 64) % 64, '\0');
    // The mini table takes sector 2 when there is one, which moves the data to sector 3.
    const quint32 first = o.mini ? 3 : 2;
    // Rounded up to whole sectors: the 4096-byte minimum takes 8 sectors of 512 bytes, numbers 2
    // to 9.
    const auto dataSectors = static_cast<quint32>((data.size() + size - 1) / size);
    data.append(qsizetype(dataSectors) * size - data.size(), '\0');
    const quint32 difatSector = first + dataSectors;
    const quint32 total = difatSector + (o.extraDifat ? 1 : 0);
    // There is a single table sector with 4 bytes for each sector of the file, so with 512-byte
    // sectors the file may have 128 of them, not counting the header.
    Q_ASSERT(total <= quint32(size / 4));

    // Works on its own copy, and only fills up: the callers keep their bytes within one sector.
    auto sectorOf = [size](QByteArray bytes, char fill) {
        bytes.append(size - bytes.size(), fill);
        return bytes;
    };
    // One entry for each sector, in order: the table marks itself, and the directory is a chain of
    // one.
    QByteArray fat = le32(0xFFFFFFFD) + le32(EndOfChain);
    if (o.mini)
        fat += le32(EndOfChain);
    for (quint32 i = 0; i < dataSectors; ++i) {
        // With data in sectors 2 to 9, entry 9 leads to 8 and so on down to 2, which ends the
        // chain. Forwards, entry 2 leads to 3 and 9 ends it.
        if (o.backwards && !o.mini)
            fat += le32(i > 0 ? first + i - 1 : EndOfChain);
        else
            fat += le32(i + 1 < dataSectors ? first + i + 1 : EndOfChain);
    }
    if (o.extraDifat)
        fat += le32(0xFFFFFFFC);

    // A directory entry is 128 bytes: the name in 64, its length in bytes with the terminating
    // zero (18 for "Workbook"), type, colour, then the left, right and child links. The start
    // sector falls at 0x74 and the length at 0x78, the places the damaged-file rows overwrite.
    auto entry = [](const QString &name, int type, quint32 child, quint32 start, quint32 length) {
        QByteArray e = utf16(name);
        e.append(64 - e.size(), '\0');
        e += le16(name.isEmpty() ? 0 : static_cast<quint32>(name.size() + 1) * 2);
        e += char(type);
        e += char(1);
        e += le32(0xFFFFFFFF) + le32(0xFFFFFFFF) + le32(child);
        e.append(16 + 4 + 16, '\0');
        e += le32(start) + le32(length) + le32(0);
        return e;
    };
    // The root's child link, 1, leads to the stream's entry. With a mini stream the root also says
    // where the sectors holding it begin, and how long it is in whole mini sectors.
    QByteArray dir = o.mini ? entry(QStringLiteral("Root Entry"), 5, 1, first,
                                    static_cast<quint32>(stream.size() + 63) / 64 * 64)
                            : entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    // In the mini stream the start is a mini sector number, so 0. Stored backwards, the stream
    // begins in the last data sector.
    dir += entry(o.name, 2, 0xFFFFFFFF,
                 o.mini            ? 0
                     : o.backwards ? first + dataSectors - 1
                                   : first,
                 streamSize);
    // Unused entries fill the directory to one sector: two with 512-byte sectors, thirty with
    // 4096.
    while (dir.size() < size)
        dir += entry({}, 0, 0xFFFFFFFF, 0, 0);

    QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(16, '\0');
    header += le16(0x3E) + le16(o.shift == 9 ? 3 : 4) + le16(0xFFFE) + le16(o.shift) + le16(6);
    header.append(6, '\0');
    // These fields start at 0x28. The 1 at 0x2C is the number of table sectors, the 1 at 0x30 is
    // the directory's sector, and 4096 at 0x38 is the limit for small streams; the damaged-file
    // rows overwrite the first and the last.
    header += le32(0) + le32(1) + le32(1) + le32(0) + le32(4096);
    header += o.mini ? le32(2) + le32(1) : le32(EndOfChain) + le32(0);
    header += o.extraDifat ? le32(difatSector) + le32(1) : le32(EndOfChain) + le32(0);
    // The header's own list of table sectors starts here, at 0x4C. Its first place names sector 0,
    // or stays free when the extra sector has to name it; the loop below frees the rest.
    header += le32(o.extraDifat ? FreeSect : 0);
    while (header.size() < 512)
        header += le32(FreeSect);

    // The header is filled up to a whole sector, so sector n starts at (n + 1) * size also when
    // sectors are 4096 bytes.
    QByteArray file = sectorOf(header, '\0') + sectorOf(fat, '\xFF') + dir;
    if (o.mini) {
        QByteArray miniFat;
        // The data was filled up to whole sectors and can hold more mini sectors than the stream
        // uses. The chain stops at the stream's own last one: 100 bytes use two, so entry 0 leads
        // to 1 and entry 1 ends the chain.
        for (quint32 i = 0; i < quint32(data.size() / 64); ++i)
            miniFat +=
                le32(i + 1 < streamSize / 64 + (streamSize % 64 ? 1 : 0) ? i + 1 : EndOfChain);
        file += sectorOf(miniFat.left(size), '\xFF');
    }
    if (o.backwards && !o.mini) {
        // Goes with the backward chain in the table: the last piece is written first, so the
        // stream's beginning lands in the highest data sector.
        for (quint32 i = dataSectors; i-- > 0;)
            file += data.mid(qsizetype(i) * size, size);
    } else {
        file += data;
    }
    // The first place names table sector 0, and the last 4 bytes, which are also the last of the
    // file, link to the next such sector. The row "DIFAT loops" overwrites that link.
    if (o.extraDifat)
        file += sectorOf(le32(0), '\xFF').left(size - 4) + le32(EndOfChain);
    return file;
}

// Overwrites 4 bytes of a copy at a file offset.
QByteArray poke(QByteArray bytes, qsizetype offset, quint32 value)
{
    // The 4 bytes have to lie inside the array, as nothing checks the offset. The original stays
    // unchanged, so one good file can serve many rows.
    qToLittleEndian<quint32>(value, bytes.data() + offset);
    return bytes;
}

std::unique_ptr<Sheet> read(const QByteArray &file)
{
    return readXls(file);
}

QString errorOf(const QByteArray &file)
{
    // An empty result means that the file was read. Only Error is turned into text; another
    // exception passes through and fails the test.
    try {
        readXls(file);
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

// Workbook with one sheet and the cells of every kind the reader knows, at row 0 .. n, column 0.
QByteArray allKindsWorkbook()
{
    // The XF order gives the numbers used by the cells below: 0 general, 1 the built-in date
    // format 14, 2 the custom date format, 3 a custom number format whose quoted 元 must not make
    // it a date.
    const QByteArray globals = format(164, QStringLiteral("yyyy\"年\"m\"月\"d\"日\""))
        + format(165, QStringLiteral("0.00\"元\"")) + xf(0) + xf(14) + xf(164) + xf(165)
        + sst({QStringLiteral("名称"), QStringLiteral(" 型号 "), QStringLiteral("")});
    QByteArray cells;
    cells += labelSst(0, 0, 0) + labelSst(0, 1, 1) + labelSst(0, 2, 2);
    cells += number(1, 0, 1170.5) + number(1, 1, -350.25);
    // The same integer with and without the divide bit: 1234 and 12.34.
    cells += rk(2, 0, (1234u << 2) | 0x02) + rk(2, 1, (1234u << 2) | 0x03);
    // -7 * 4 leaves the two low bits free for the flags. Reading it back needs a shift that keeps
    // the sign, or the result would be a huge positive number.
    cells += rk(2, 2, static_cast<quint32>(-7 * 4) | 0x02);
    cells += rk(2, 3, 0x3FF00000u); // 1.0 as the high half of a double
    // MULRK: row 3, columns 0..2, values 1, 2, 3.
    cells += rec(0x00BD,
                 le16(3) + le16(0) + le16(0) + le32((1u << 2) | 2) + le16(0) + le32((2u << 2) | 2)
                     + le16(0) + le32((3u << 2) | 2) + le16(2));
    cells += label(4, 0, QStringLiteral("\u3000台式机 "));
    cells += boolErr(4, 1, 1, false) + boolErr(4, 2, 0, false) + boolErr(4, 3, 0x2A, true);
    cells += formula(5, 0, f64(42.5));
    // The formula only announces text; the text itself is in the STRING record right behind it, so
    // the two must stay together.
    cells +=
        formula(5, 1, taggedResult(0, 0)) + rec(0x0207, unicodeString(QStringLiteral("公式文字")));
    cells += formula(5, 2, taggedResult(1, 1)) + formula(5, 3, taggedResult(2, 0x07));
    cells += formula(5, 4, taggedResult(3, 0));
    cells += formula(5, 5, taggedResult(0, 0)); // no STRING follows: value unknown
    // One value under four formats, so that any difference in kind comes from the XF alone.
    cells += number(6, 0, 45000, 0) + number(6, 1, 45000, 1) + number(6, 2, 45000, 2);
    cells += formula(6, 3, f64(45001), 1) + number(6, 4, 45000, 3);
    cells +=
        rec(0x0201, cellHead(7, 0)) + rec(0x00BE, le16(7) + le16(1) + le16(0) + le16(0) + le16(2));
    // A chart inside the sheet brings its own substream; its records are not cells of the sheet.
    cells += bof(0x0020) + number(8, 0, 99) + eof();
    // Comes after the chart's EOF, which must close the chart only and not end the sheet.
    cells += number(9, 0, 1);
    return oneSheet(cells, globals);
}

} // namespace

// Checks readXls() on workbooks built byte by byte and on a few real files. Most tests go the same
// way: the record builders make the cells, oneSheet() or workbook() puts them in a stream,
// compound() wraps that in a container, and the result is read or, for damaged input, its error
// message is compared. The *_data() functions supply the rows for the test of the same name.
class XlsReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void testCellValues_data();
    void testCellValues();
    void testContainerLayouts_data();
    void testContainerLayouts();
    void testActiveSheet_data();
    void testActiveSheet();
    void testDateSystems_data();
    void testDateSystems();
    void testSharedStringsAcrossContinue();
    void testLongTextAcrossContinue();
    void testRejectsDamagedFiles_data();
    void testRejectsDamagedFiles();
    void testFixtures_data();
    void testFixtures();
};

void XlsReaderTest::testCellValues_data()
{
    // testCellValues() compares all three results for every row, so a text row also expects the
    // number 0 and a number row also expects no text.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");

    const int text = int(CellKind::Text), num = int(CellKind::Number),
              date = int(CellKind::DateTime);
    QTest::newRow("shared string") << 0 << 0 << text << 0.0 << QStringLiteral("名称");
    QTest::newRow("shared string keeps blanks")
        << 0 << 1 << text << 0.0 << QStringLiteral(" 型号 ");
    // A cell with an empty string is still Text; Empty is left to places without a value.
    QTest::newRow("empty shared string") << 0 << 2 << text << 0.0 << QString();
    QTest::newRow("NUMBER") << 1 << 0 << num << 1170.5 << QString();
    QTest::newRow("NUMBER negative") << 1 << 1 << num << -350.25 << QString();
    QTest::newRow("RK integer") << 2 << 0 << num << 1234.0 << QString();
    QTest::newRow("RK integer / 100") << 2 << 1 << num << 12.34 << QString();
    QTest::newRow("RK negative integer") << 2 << 2 << num << -7.0 << QString();
    QTest::newRow("RK double") << 2 << 3 << num << 1.0 << QString();
    QTest::newRow("MULRK first") << 3 << 0 << num << 1.0 << QString();
    QTest::newRow("MULRK last") << 3 << 2 << num << 3.0 << QString();
    QTest::newRow("LABEL keeps U+3000 and blanks")
        << 4 << 0 << text << 0.0 << QStringLiteral("\u3000台式机 ");
    QTest::newRow("BOOLERR true") << 4 << 1 << int(CellKind::Boolean) << 1.0 << QString();
    QTest::newRow("BOOLERR false") << 4 << 2 << int(CellKind::Boolean) << 0.0 << QString();
    QTest::newRow("BOOLERR error")
        << 4 << 3 << int(CellKind::Error) << 0.0 << QStringLiteral("#N/A");
    QTest::newRow("formula number") << 5 << 0 << num << 42.5 << QString();
    QTest::newRow("formula text in STRING") << 5 << 1 << text << 0.0 << QStringLiteral("公式文字");
    QTest::newRow("formula boolean") << 5 << 2 << int(CellKind::Boolean) << 1.0 << QString();
    QTest::newRow("formula error")
        << 5 << 3 << int(CellKind::Error) << 0.0 << QStringLiteral("#DIV/0!");
    QTest::newRow("formula empty text") << 5 << 4 << text << 0.0 << QString();
    // Differs from the row above it: a result tagged as empty text is known, while one that
    // announces text without bringing it is reported as missing.
    QTest::newRow("formula text without STRING")
        << 5 << 5 << int(CellKind::MissingValue) << 0.0 << QString();
    QTest::newRow("general format") << 6 << 0 << num << 45000.0 << QString();
    QTest::newRow("built-in date format") << 6 << 1 << date << 45000.0 << QString();
    QTest::newRow("custom date format") << 6 << 2 << date << 45000.0 << QString();
    // The cell's format has to be applied to a formula's cached number as well as to plain
    // numbers.
    QTest::newRow("date formula") << 6 << 3 << date << 45001.0 << QString();
    QTest::newRow("custom number format") << 6 << 4 << num << 45000.0 << QString();
    // Blank records carry a format but no value, so they read the same as a place with no record.
    QTest::newRow("BLANK") << 7 << 0 << int(CellKind::Empty) << 0.0 << QString();
    QTest::newRow("MULBLANK") << 7 << 1 << int(CellKind::Empty) << 0.0 << QString();
    QTest::newRow("chart records are not cells")
        << 8 << 0 << int(CellKind::Empty) << 0.0 << QString();
    QTest::newRow("cells after the chart") << 9 << 0 << num << 1.0 << QString();
}

void XlsReaderTest::testCellValues()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, kind);
    QFETCH(double, number);
    QFETCH(QString, text);

    // Built and read once, at the first row, and shared by the rows after it, which only look at
    // it.
    static const std::unique_ptr<Sheet> sheet = read(compound(allKindsWorkbook()));
    const CellValue v = sheet->cell(row, col);
    QCOMPARE(int(v.kind), kind);
    // QCOMPARE allows doubles a tiny relative difference, so 12.34 need not match to the last bit.
    // An expected 0 matches only 0.
    QCOMPARE(v.number, number);
    QCOMPARE(v.text.toString(), text);
}

void XlsReaderTest::testContainerLayouts_data()
{
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("mini");
    QTest::addColumn<bool>("extraDifat");
    QTest::addColumn<bool>("backwards");

    // The rows differ only in how the container stores the stream; the workbook inside is the same
    // and must read the same.
    QTest::newRow("512-byte sectors") << 9 << false << false << false;
    QTest::newRow("mini stream") << 9 << true << false << false;
    QTest::newRow("4096-byte sectors") << 12 << false << false << false;
    QTest::newRow("4096-byte sectors, mini stream") << 12 << true << false << false;
    QTest::newRow("table listed in an extra DIFAT sector") << 9 << false << true << false;
    // A stream in consecutive sectors is read in place, any other is gathered sector by sector.
    QTest::newRow("sectors stored last first") << 9 << false << false << true;
}

void XlsReaderTest::testContainerLayouts()
{
    QFETCH(int, shift);
    QFETCH(bool, mini);
    QFETCH(bool, extraDifat);
    QFETCH(bool, backwards);

    const QByteArray stream =
        oneSheet(labelSst(0, 0, 0) + number(1, 0, 3.5), sst({QStringLiteral("名称")}));
    // The mini stream rows are valid only below the 4096-byte limit. The other rows are filled up
    // to it by compound().
    QVERIFY(stream.size() < 4096);
    const auto sheet =
        read(compound(stream, {shift, mini, extraDifat, QStringLiteral("Workbook"), backwards}));
    QCOMPARE(sheet->cell(0, 0).text.toString(), QStringLiteral("名称"));
    QCOMPARE(sheet->cell(1, 0).number, 3.5);
    QCOMPARE(sheet->name, QStringLiteral("Sheet1"));
}

void XlsReaderTest::testActiveSheet_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("name");

    // Each sheet's A1 holds its own position, 1 to 3, so the test can tell that the name and the
    // cells come from the same sheet.
    const QList<SheetSpec> three = {{QStringLiteral("一"), number(0, 0, 1)},
                                    {QStringLiteral("二"), number(0, 0, 2)},
                                    {QStringLiteral("三"), number(0, 0, 3)}};
    QTest::newRow("first") << workbook({}, three, 0) << QStringLiteral("一");
    QTest::newRow("second tab active") << workbook({}, three, 1) << QStringLiteral("二");
    QTest::newRow("third tab active") << workbook({}, three, 2) << QStringLiteral("三");
    QTest::newRow("index past the sheets") << workbook({}, three, 7) << QStringLiteral("一");

    QList<SheetSpec> hidden = three;
    // Tab 5 does not exist, so the reader has to fall back, and the fallback must be the first
    // visible sheet rather than the first one.
    hidden[0].state = 1;
    QTest::newRow("hidden first sheet skipped") << workbook({}, hidden, 5) << QStringLiteral("二");
    QList<SheetSpec> chart = three;
    // The active tab is a chart without cells to read, so the first worksheet is taken instead.
    chart[1].type = 2;
    QTest::newRow("chart tab active") << workbook({}, chart, 1) << QStringLiteral("一");
}

void XlsReaderTest::testActiveSheet()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, name);

    const auto sheet = read(compound(stream));
    QCOMPARE(sheet->name, name);
    const QList<QString> names = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")};
    QCOMPARE(sheet->cell(0, 0).number, double(names.indexOf(name) + 1));
}

void XlsReaderTest::testDateSystems_data()
{
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("value");

    const int date = int(CellKind::DateTime);
    const int num = int(CellKind::Number);
    QTest::newRow("1900 date") << false << 45000.0 << date << 45000.0;
    QTest::newRow("1900 beyond 9999") << false << 3000000.0 << num << 3000000.0;
    QTest::newRow("1900 negative") << false << -2000.0 << num << -2000.0;
    // The 1904 calendar starts 1462 days later, and dates are brought to the 1900 count: 100 +
    // 1462 = 1562.
    QTest::newRow("1904 date shifted") << true << 100.0 << date << 1562.0;
    // 2957003 + 1462 = 2958465, which is 9999-12-31, the last day that counts as a date. One day
    // more stays a plain number.
    QTest::newRow("1904 last day") << true << 2957003.0 << date << 2958465.0;
    // Outside the calendar a number stays what is stored, never shifted.
    QTest::newRow("1904 a day beyond 9999") << true << 2957004.0 << num << 2957004.0;
    QTest::newRow("1904 beyond 9999") << true << 3000000.0 << num << 3000000.0;
    QTest::newRow("1904 negative") << true << -2000.0 << num << -2000.0;
    // Shifted, this would be 1461 and look like a valid date, so the sign has to be checked on the
    // stored value.
    QTest::newRow("1904 negative within the offset") << true << -1.0 << num << -1.0;
}

void XlsReaderTest::testDateSystems()
{
    QFETCH(bool, date1904);
    QFETCH(double, stored);
    QFETCH(int, kind);
    QFETCH(double, value);

    // XF 0 is general and XF 1 a date. The same number is stored under both, in B1 and A1, so B1
    // shows that only dates are shifted.
    const QByteArray globals = rec(0x0022, le16(date1904 ? 1 : 0)) + xf(0) + xf(14);
    const auto sheet =
        read(compound(oneSheet(number(0, 0, stored, 1) + number(0, 1, stored, 0), globals)));
    QCOMPARE(int(sheet->cell(0, 0).kind), kind);
    QCOMPARE(sheet->cell(0, 0).number, value);
    QCOMPARE(int(sheet->cell(0, 1).kind), int(CellKind::Number)); // plain numbers are not shifted
    QCOMPARE(sheet->cell(0, 1).number, stored);
}

void XlsReaderTest::testSharedStringsAcrossContinue()
{
    // String 1 "ABCDEF" starts one byte per character and goes on in the CONTINUE as two bytes
    // per character; string 2 carries formatting runs and phonetic data cut by a boundary;
    // string 3 has its header before a boundary and all its characters after it.
    const QByteArray part1 = le32(3) + le32(3) + le16(6) + '\x00' + "ABC";
    // A CONTINUE that cuts into the characters starts with a new flag byte, which may change the
    // width: here from one byte to two.
    QByteArray part2 = '\x01' + utf16(QStringLiteral("DEF"));
    // The flags 0x0D announce two-byte characters, formatting runs and phonetic data. One run of 4
    // bytes and 6 phonetic bytes are promised, but only 2 of the 6 fit in this part.
    part2 += le16(2) + '\x0D' + le16(1) + le32(6) + utf16(QStringLiteral("金额")) + le32(0)
        + QByteArray(2, '\0');
    // The 4 bytes left of the phonetic data come without a flag byte, since no characters were
    // cut. A reader that expected one here would be off by a byte for the next string.
    const QByteArray part3 = QByteArray(4, '\x55') + le16(4) + '\x00';
    // The flag byte is repeated even though not one character was read before the boundary.
    const QByteArray part4 = '\x00' + QByteArray("tail");
    const QByteArray globals =
        rec(0x00FC, part1) + rec(0x003C, part2) + rec(0x003C, part3) + rec(0x003C, part4);

    const auto sheet = read(
        compound(oneSheet(labelSst(0, 0, 0) + labelSst(0, 1, 1) + labelSst(0, 2, 2), globals)));
    QCOMPARE(sheet->cell(0, 0).text.toString(), QStringLiteral("ABCDEF"));
    QCOMPARE(sheet->cell(0, 1).text.toString(), QStringLiteral("金额"));
    QCOMPARE(sheet->cell(0, 2).text.toString(), QStringLiteral("tail"));
}

void XlsReaderTest::testLongTextAcrossContinue()
{
    const QString longText =
        QString(QStringLiteral("商品名称")).repeated(1500); // 6000 characters, 12000 bytes
    const QByteArray all = utf16(longText);
    // 8000 bytes hold 4000 characters, an even cut that splits none of them. The count still gives
    // all 6000, and the other 2000 follow in the CONTINUE after a flag byte of their own.
    const QByteArray first = cellHead(0, 0) + le16(6000) + '\x01' + all.left(8000);
    const QByteArray rest = '\x01' + all.mid(8000);
    // The same cut is made in a LABEL and in the STRING behind a formula, as both kinds of text
    // can go on in a CONTINUE.
    const QByteArray cells = rec(0x0204, first) + rec(0x003C, rest)
        + formula(1, 0, taggedResult(0, 0)) + rec(0x0207, le16(6000) + '\x01' + all.left(8000))
        + rec(0x003C, rest);
    const auto sheet = read(compound(oneSheet(cells)));
    QCOMPARE(sheet->cell(0, 0).text.toString(), longText);
    QCOMPARE(sheet->cell(1, 0).text.toString(), longText);
}

void XlsReaderTest::testRejectsDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    const QByteArray good = compound(oneSheet(number(0, 0, 1)));
    // The undamaged file must read without error, or the rows below could fail for a reason other
    // than their damage.
    QVERIFY(!errorOf(good).size());
    // Offsets in a 512-byte file: table at 512, directory at 1024, its stream entry at 1152.
    const qsizetype fat = 512, entry = 1152;

    QTest::newRow("not a compound file")
        << QByteArray("PK\x03\x04 zip") << QStringLiteral("不是Excel 97-2003工作簿");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("不是Excel 97-2003工作簿");
    QTest::newRow("truncated header") << good.left(300) << QStringLiteral("文件头不完整");
    // Four bytes are overwritten: FFFE is the byte order mark that was there already, and 000A
    // asks for sectors of 1024 bytes.
    QTest::newRow("bad sector size")
        << poke(good, 0x1C, 0x000AFFFE) << QStringLiteral("扇区大小无效");
    QTest::newRow("table larger than the file")
        << poke(good, 0x2C, 0x7FFFFFFF) << QStringLiteral("超出文件范围");
    // The stream uses sectors 2 to 9. Sector 5 now leads back to 3, so the chain runs 3, 4, 5, 3
    // without end.
    QTest::newRow("chain loops") << poke(good, fat + 5 * 4, 3) << QStringLiteral("循环");
    QTest::newRow("chain points past the file")
        << poke(good, fat + 4 * 4, 5000) << QStringLiteral("超出文件范围");
    // The chain now stops after sectors 2 to 5, which hold 2048 of the 4096 bytes promised.
    QTest::newRow("chain ends early")
        << poke(good, fat + 5 * 4, EndOfChain) << QStringLiteral("过早结束");
    QTest::newRow("stream starts past the file")
        << poke(good, entry + 0x74, 999) << QStringLiteral("超出文件范围");
    QTest::newRow("huge stream size")
        << poke(good, entry + 0x78, 0xFFFFFF00) << QStringLiteral("数据流长度超出文件大小");
    // A sound container whose only stream has another name. It serves for the missing workbook and
    // for the directory loop.
    const QByteArray other = compound(oneSheet({}), {9, false, false, QStringLiteral("Other")});
    const QByteArray mini = compound(oneSheet(number(0, 0, 1)), {9, true});
    // The limit for small streams is raised as well; otherwise the huge size would move the stream
    // out of the mini stream and test the ordinary path again.
    QTest::newRow("small stream claims a huge size")
        << poke(poke(mini, 0x38, 0xFFFFFFFF), entry + 0x78, 0xFFFFFF00)
        << QStringLiteral("数据流长度超出文件大小");
    // The left link of entry 1 now points to entry 1 itself. The stream is not named Workbook, so
    // a search cannot end by finding it before it meets the loop.
    QTest::newRow("directory loops") << poke(other, entry + 0x44, 1) << QStringLiteral("目录无效");
    // Keeps the header and sectors 0 to 7, so the chain leads to sectors 8 and 9, which are gone.
    QTest::newRow("file cut short") << good.left(512 * 9) << QStringLiteral("超出文件范围");
    // The last sector is still there in part, 412 of its 512 bytes, unlike in the row above.
    QTest::newRow("last sector of the stream cut short")
        << good.chopped(100) << QStringLiteral("数据流不完整");
    // Here the sector that is cut holds the beginning of the stream, and the stream has to be
    // gathered rather than read in place.
    QTest::newRow("last sector cut short, sectors stored last first")
        << compound(oneSheet(number(0, 0, 1)), {9, false, false, QStringLiteral("Workbook"), true})
               .chopped(100)
        << QStringLiteral("数据流不完整");
    const QByteArray difat = compound(oneSheet(number(0, 0, 1)), {9, false, true});
    const qsizetype difatAt = difat.size() - 4;
    // The header now claims two table sectors, so the reader has to follow the link to find the
    // second, and the link leads back to the same sector. With 12 blocks of 512 bytes in the file,
    // the header among them, that is sector 10.
    QTest::newRow("DIFAT loops") << poke(poke(difat, 0x2C, 2), difatAt,
                                         static_cast<quint32>(difat.size() / 512 - 2))
                                 << QStringLiteral("循环");

    // Older files have no container around their records. They get their own message instead of
    // being called no workbook at all.
    QTest::newRow("bare BIFF4 file")
        << (rec(0x0409, le16(0) + le16(0x10) + le16(0)) + eof()) << QStringLiteral("旧格式");
    QTest::newRow("BIFF5 BOF") << compound(workbook({}, {{QStringLiteral("S"), {}}}, 0, 0x0500))
                               << QStringLiteral("旧格式");
    QTest::newRow("Excel 95 Book stream")
        << compound(oneSheet({}), {9, false, false, QStringLiteral("Book")})
        << QStringLiteral("旧格式");
    QTest::newRow("no workbook stream") << other << QStringLiteral("没有Excel工作簿数据");
    QTest::newRow("encrypted") << compound(
        oneSheet({}, rec(0x002F, le16(1) + QByteArray(52, '\0'))))
                               << QStringLiteral("加密");
    QTest::newRow("record longer than allowed")
        << compound(oneSheet({}, le16(0x0092) + le16(9000) + QByteArray(9000, '\0')))
        << QStringLiteral("记录长度无效");
    // The sheet's EOF is replaced by a record that promises 14 bytes and brings 3. The mini stream
    // keeps the stream's exact length; filled up with zeros, it would not end there.
    QTest::newRow("record past the stream")
        << compound(oneSheet({}).chopped(4) + le16(0x0203) + le16(14) + "abc", {9, true})
        << QStringLiteral("超出数据流末尾");
    // Only the sheet's EOF is taken away. It needs the mini stream for the same reason as the row
    // above.
    QTest::newRow("sheet without end") << compound(oneSheet(number(0, 0, 1)).chopped(4), {9, true})
                                       << QStringLiteral("工作表数据不完整");
    // The table has one string, index 0, so index 1 is the first that is missing. Row 2, column 1
    // is named B3 in the message.
    QTest::newRow("shared string index too large")
        << compound(oneSheet(labelSst(2, 1, 1), sst({QStringLiteral("a")})))
        << QStringLiteral("B3引用的共享字符串不存在");
    // The record ends after the 6 bytes of place and format, without the 8 of the number.
    QTest::newRow("short cell record")
        << compound(oneSheet(rec(0x0203, cellHead(0, 0)))) << QStringLiteral("记录长度不足");
    QTest::newRow("not a number") << compound(oneSheet(number(0, 0, std::nan(""))))
                                  << QStringLiteral("A1的数值无效");
    QTest::newRow("only a chart sheet")
        << compound(workbook({}, {{QStringLiteral("图表"), {}, 0, 2}}))
        << QStringLiteral("没有可读取的工作表");
    QByteArray farSheet = oneSheet({});
    // Finds the record by its type bytes, which do not occur earlier in the globals. Its offset
    // field comes after the 4 bytes of type and length, hence the + 4 below.
    const qsizetype boundSheetAt = farSheet.indexOf(QByteArray("\x85\x00", 2));
    QTest::newRow("sheet offset past the stream")
        << compound(poke(farSheet, boundSheetAt + 4, 0x00FFFFFF))
        << QStringLiteral("工作表位置超出数据流");
    // Promises 50 characters of two bytes, but 2 bytes follow and there is no CONTINUE.
    QTest::newRow("string count beyond its data")
        << compound(oneSheet({}, rec(0x00FC, le32(1) + le32(1) + le16(50) + '\x01' + "ab")))
        << QStringLiteral("文字数据不完整");
}

void XlsReaderTest::testRejectsDamagedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);

    const QString error = errorOf(file);
    // A file that is read after all gives an empty message, which contains none of the expected
    // texts, so it fails here too.
    QVERIFY2(error.contains(message), qPrintable(error));
}

void XlsReaderTest::testFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");

    const int text = int(CellKind::Text), num = int(CellKind::Number);
    // Written by LibreOffice, which stores formula results.
    const QString lo = QStringLiteral("formulas_lo.xls");
    QTest::newRow("lo: caption") << lo << QStringLiteral("清单") << 0 << 5 << text << 0.0
                                 << QStringLiteral("金额(含税)");
    QTest::newRow("lo: formula amount")
        << lo << QStringLiteral("清单") << 1 << 5 << num << 351.0 << QString();
    QTest::newRow("lo: formula text") << lo << QStringLiteral("清单") << 1 << 7 << text << 0.0
                                      << QStringLiteral("1060201070000000000");
    QTest::newRow("lo: formula empty text")
        << lo << QStringLiteral("清单") << 1 << 8 << text << 0.0 << QString();
    QTest::newRow("lo: formula boolean")
        << lo << QStringLiteral("清单") << 1 << 9 << int(CellKind::Boolean) << 1.0 << QString();
    QTest::newRow("lo: date") << lo << QStringLiteral("清单") << 1 << 10 << int(CellKind::DateTime)
                              << 46006.0 << QString();
    QTest::newRow("lo: formula #N/A") << lo << QStringLiteral("清单") << 1 << 11
                                      << int(CellKind::Error) << 0.0 << QStringLiteral("#N/A");
    QTest::newRow("lo: negative formula")
        << lo << QStringLiteral("清单") << 2 << 5 << num << -50.25 << QString();
    // 5000 characters take 10,000 bytes, more than one BIFF8 record can hold, so this text has to
    // be joined from several.
    QTest::newRow("lo: long text")
        << lo << QStringLiteral("清单") << 2 << 11 << text << 0.0 << QString(5000, u'长');
    QTest::newRow("lo: last shared string")
        << lo << QStringLiteral("清单") << 3004 << 1 << text << 0.0 << QStringLiteral("品名2999");
    // Written by xlwt.
    const QString types = QStringLiteral("types_xlwt.xls");
    QTest::newRow("xlwt: blanks kept") << types << QStringLiteral("清单") << 1 << 0 << text << 0.0
                                       << QStringLiteral("  复印纸\u3000");
    // The time is the fraction of a day: 18:30:05 is 66605 of 86400 seconds, about 0.771.
    QTest::newRow("xlwt: date and time")
        << types << QStringLiteral("清单") << 3 << 1 << int(CellKind::DateTime)
        << 46006.0 + (18 * 3600 + 30 * 60 + 5) / 86400.0 << QString();
    QTest::newRow("xlwt: tiny number")
        << types << QStringLiteral("清单") << 4 << 4 << num << 0.00005 << QString();
    QTest::newRow("xlwt: 16 digits")
        << types << QStringLiteral("清单") << 3 << 12 << num << 1234567890123456.0 << QString();
    QTest::newRow("xlwt: second sheet active")
        << QStringLiteral("second_sheet_active_xlwt.xls") << QStringLiteral("清单") << 2 << 5 << num
        << 170.0 << QString();
}

void XlsReaderTest::testFixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, kind);
    QFETCH(double, number);
    QFETCH(QString, text);

    QFile f(testData(QStringLiteral("import/") + file));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const auto read = readXls(f.readAll());
    // The reader picks the sheet itself, so a wrong choice shows here before any cell is compared.
    QCOMPARE(read->name, sheet);
    const CellValue v = read->cell(row, col);
    QCOMPARE(int(v.kind), kind);
    QCOMPARE(v.number, number);
    QCOMPARE(v.text.toString(), text);
}

QTEST_GUILESS_MAIN(XlsReaderTest)
#include "xls_reader_test.moc"
