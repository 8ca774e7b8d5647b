// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/atomic_file.h"
#include "model/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kpxml;

class AtomicFileTest : public QObject
{
    Q_OBJECT

private slots:
    void testWritesAndReplaces_data();
    void testWritesAndReplaces();
    void testRefusals_data();
    void testRefusals();
};

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot prepare the test's file");
}

} // namespace

// The file holds exactly the bytes, an old one is replaced whole, and nothing else is left in
// the folder.
void AtomicFileTest::testWritesAndReplaces_data()
{
    QTest::addColumn<QByteArray>("before"); // "(missing)": no file yet
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("new file") << QByteArray("(missing)") << QByteArray("<a/>\n");
    QTest::newRow("longer file replaced") << QByteArray(100000, 'o') << QByteArray("short");
    QTest::newRow("empty bytes") << QByteArray("old") << QByteArray();
    QTest::newRow("large") << QByteArray("(missing)") << QByteArray(3 << 20, '\xD6');
}

void AtomicFileTest::testWritesAndReplaces()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("发票_1.xml"));
    if (before != "(missing)")
        put(path, before);
    writeFileAtomically(path, bytes);
    QCOMPARE(contents(path), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("发票_1.xml")});
}

// A file that cannot be made is refused with a message naming it (in the system's separators),
// and nothing is left behind.
void AtomicFileTest::testRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("folder missing") << QStringLiteral("no such folder/a.xml");
    QTest::newRow("a folder in its place") << QStringLiteral("taken");
}

void AtomicFileTest::testRefusals()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    const QString path = dir.filePath(name);
    try {
        writeFileAtomically(path, "<a/>");
        QFAIL("no refusal");
    } catch (const Error &e) {
        const QString start =
            QStringLiteral("无法保存文件“%1”：").arg(QDir::toNativeSeparators(path));
        QVERIFY2(e.message().startsWith(start), qPrintable(e.message()));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("taken")});
}

QTEST_APPLESS_MAIN(AtomicFileTest)
#include "atomic_file_test.moc"
