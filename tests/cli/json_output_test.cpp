// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_output.h"
#include "model/sales_list.h"
#include "support/sales_lists.h"

#include <QBuffer>
#include <QTest>

#include <algorithm>
#include <limits>

using namespace kpxml;

namespace {

using Rows = QList<QStringList>;

// Takes `accept` bytes, then fails every write; counts the writes tried after the first failure.
class FailingDevice final : public QIODevice
{
public:
    // The device opens itself because QIODevice turns a write away before writeData when it is not
    // open, and the counters below would then show nothing.
    explicit FailingDevice(qint64 accept)
        : m_left(accept)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    QByteArray written;
    // The write that fails first is not counted, so 0 means either that no write failed or that
    // the writer stopped at once; a test needs the writer's return value to tell the two apart.
    int writesAfterFailure = 0;
    qint64 largestWrite = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // Noted before the failure checks, so a refused block counts towards the largest size too.
        largestWrite = std::max(largestWrite, size);
        if (m_failed) {
            ++writesAfterFailure;
            return -1;
        }
        // A write is taken whole or refused whole: with 10 bytes left, a write of 11 stores
        // nothing. From then on m_failed refuses even a write that would still fit.
        if (size > m_left) {
            m_failed = true;
            return -1;
        }
        written.append(data, size);
        m_left -= size;
        return size;
    }

private:
    qint64 m_left;
    bool m_failed = false;
};

} // namespace

// Checks the JSON writer from three sides: exact bytes for small lists, block size for a large
// one, and the stop after a failed write. The small cases go into a QBuffer, the others into
// FailingDevice, which records what reaches it. The large lists are filled through shared texts,
// so a few hundred characters in memory print as megabytes.
class JsonOutputTest : public QObject
{
    Q_OBJECT

private slots:
    // The exact bytes: scripts read them, and the layout (a row a line, ", " between cells) is
    // what `read` has always printed.
    void testBytes_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("withCells");
        QTest::addColumn<QByteArray>("expected");

        // Without rows the brackets close on the same line, while a list with rows gets a line
        // break after "[" and before "]".
        QTest::newRow("nothing imported")
            << Rows() << QString() << true
            << QByteArray("{\"rowCount\": 0, \"colCount\": 0, \"cells\": [], \"status\": \"\"}\n");
        // The caption row counts as a row, hence rowCount 1, and the blanks around a cell's text
        // are printed as they stand.
        QTest::newRow("captions only")
            << Rows{{QStringLiteral("名称"), QStringLiteral(" 型号 ")}} << QString() << true
            << QByteArray("{\"rowCount\": 1, \"colCount\": 2, \"cells\": [\n"
                          "  [\"名称\", \" 型号 \"]\n], \"status\": \"\"}\n");
        QTest::newRow("escapes, full-width and empty cells")
            << Rows{{QStringLiteral("a\"b\\c"), QStringLiteral("\t\r\n")},
                    {QStringLiteral("\u0001\u001f\u3000"), QString()}}
            << QStringLiteral("已导入1行") << true
            << QByteArray("{\"rowCount\": 2, \"colCount\": 2, \"cells\": [\n"
                          "  [\"a\\\"b\\\\c\", \"\\t\\r\\n\"],\n"
                          "  [\"\\u0001\\u001f\u3000\", \"\"]\n], \"status\": \"已导入1行\"}\n");
        // A pair stays the character it makes; a lone half cannot be written in UTF-8.
        QTest::newRow("surrogates")
            << Rows{{QStringLiteral("\U0001F600"), QString(QChar(0xD800)) + QStringLiteral("x"),
                     QStringLiteral("y") + QChar(0xDC00), u"\"" + QString(QChar(0xD83D))}}
            << QString() << true
            << QByteArray("{\"rowCount\": 1, \"colCount\": 4, \"cells\": [\n"
                          "  [\"\U0001F600\", \"?x\", \"y?\", \"\\\"?\"]\n], \"status\": \"\"}\n");
        // Without cells the "cells" key is left out altogether, but both counts still describe the
        // list and the status is still escaped.
        QTest::newRow("summary") << Rows{{QStringLiteral("名称")}, {QStringLiteral("纸")}}
                                 << QStringLiteral("状态\"引号\"") << false
                                 << QByteArray("{\"rowCount\": 2, \"colCount\": 1, "
                                               "\"status\": \"状态\\\"引号\\\"\"}\n");
    }

    void testBytes()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, status);
        QFETCH(bool, withCells);
        QFETCH(QByteArray, expected);

        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(cli::writeSheetJson(out, test::makeList(rows), status, withCells));
        QCOMPARE(out.data(), expected);
    }

    // Cells sharing long texts print far more than the list holds: the output goes out in blocks
    // as it is made, never whole, and arrives byte for byte.
    void testLargeOutputGoesOutInBlocks()
    {
        const QString plain = QStringLiteral("发票").repeated(150);
        const QString quoted = QStringLiteral("发票\"").repeated(100);
        const int rows = 500;
        const int cols = 13;
        SalesList list;
        list.resetTo(cols, rows);
        // Both texts are 300 UTF-16 units long and are stored once; the 6,500 cells refer to them
        // by the returned position and a length.
        const std::uint32_t plainAt = list.addSharedText(plain);
        const std::uint32_t quotedAt = list.addSharedText(quoted);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                if (c % 2)
                    list.setSharedCell(c, r, quotedAt, std::uint32_t(quoted.size()));
                else
                    list.setSharedCell(c, r, plainAt, std::uint32_t(plain.size()));
            }
        }

        // Built by hand rather than by the writer. In UTF-8 a plain cell takes 150 × 6 + 2 = 902
        // bytes and a quoted one 100 × 8 + 2 = 802, so a row is 7 × 902 + 6 × 802 + 24 for
        // separators + 2 brackets = 11,152 bytes.
        const QByteArray plainJson = "\"" + QByteArray("发票").repeated(150) + "\"";
        const QByteArray quotedJson = "\"" + QByteArray("发票\\\"").repeated(100) + "\"";
        QByteArray row = "[" + plainJson;
        for (int c = 1; c < cols; ++c)
            row += ", " + (c % 2 ? quotedJson : plainJson);
        row += "]";
        QByteArray expected = "{\"rowCount\": 500, \"colCount\": 13, \"cells\": [\n  " + row;
        for (int r = 1; r < rows; ++r)
            expected += ",\n  " + row;
        expected += "\n], \"status\": \"\"}\n";

        FailingDevice out(std::numeric_limits<qint64>::max());
        QVERIFY(cli::writeSheetJson(out, list, QString(), true));
        QCOMPARE(out.written.size(), expected.size()); // ~5.6 MB
        QVERIFY(out.written == expected);
        // At 256 KiB a block, 5.6 MB needs at least 22 writes, so a writer that collected the
        // whole text first would fail here.
        QVERIFY2(out.largestWrite <= 256 * 1024, QByteArray::number(out.largestWrite));
    }

    // A write that fails (a reader gone, a full disk) ends the output there: false, and no
    // further write is tried.
    void testStopsAtTheFirstFailedWrite_data()
    {
        QTest::addColumn<qint64>("accept");
        QTest::newRow("first write fails") << qint64(0);
        QTest::newRow("a later write fails") << qint64(200 * 1024);
    }

    void testStopsAtTheFirstFailedWrite()
    {
        QFETCH(qint64, accept);

        // Each row prints as 13 × 1,002 + 24 + 2 = 13,052 bytes, about 1.3 MB for the list. That
        // is far above both limits in the data, so the device is sure to run out.
        const QString text = QStringLiteral("x").repeated(1000);
        SalesList list;
        list.resetTo(13, 100);
        const std::uint32_t at = list.addSharedText(text);
        for (int r = 0; r < 100; ++r) {
            for (int c = 0; c < 13; ++c)
                list.setSharedCell(c, r, at, std::uint32_t(text.size()));
        }
        FailingDevice out(accept);
        QVERIFY(!cli::writeSheetJson(out, list, QString(), true));
        QCOMPARE(out.writesAfterFailure, 0);
    }
};

QTEST_APPLESS_MAIN(JsonOutputTest)
#include "json_output_test.moc"
