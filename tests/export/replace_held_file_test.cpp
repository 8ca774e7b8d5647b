// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing an output file that another program has open: the invoicing client or a text editor
// reading an invoice file, the spreadsheet program showing one.
#include "export/atomic_file.h"

#include "model/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace kpxml;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

class ReplaceHeldFileTest : public QObject
{
    Q_OBJECT

private slots:
    // A reader that lets others delete and rename (as Qt, most editors and the invoicing client
    // open files) does not stop the replacement on either system; on Linux the reader goes on
    // reading the old bytes.
    void testReplacesAFileOpenForReading()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("发票.xml"));
        writeFileAtomically(path, "old");
        QFile reader(path);
        QVERIFY(reader.open(QIODevice::ReadOnly));

        writeFileAtomically(path, "new");
        QCOMPARE(contents(path), QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("发票.xml")});
#ifndef Q_OS_WIN
        QCOMPARE(reader.readAll(), QByteArray("old"));
#endif
    }

    // A program that holds the file without letting it be deleted (the spreadsheet program does
    // so): the old file stays whole, nothing is left beside it, and the clerk is told which file
    // and what to do. The share modes are checked per open handle, so a handle of this process
    // stands for the other program.
    void testFileHeldWithoutShareDelete()
    {
#ifdef Q_OS_WIN
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("发票.xml"));
        writeFileAtomically(path, "old");
        const HANDLE holder =
            CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                        GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(holder != INVALID_HANDLE_VALUE);

        QString message;
        try {
            writeFileAtomically(path, "new");
        } catch (const Error &e) {
            message = e.message();
        }
        CloseHandle(holder);
        QCOMPARE(
            message,
            QStringLiteral("无法保存文件“%1”：文件已被其他程序打开（请关闭打开它的程序后重试）")
                .arg(QDir::toNativeSeparators(path)));
        QCOMPARE(contents(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("发票.xml")});

        // Once the program lets go, the same call succeeds.
        writeFileAtomically(path, "new");
        QCOMPARE(contents(path), QByteArray("new"));
#else
        QSKIP("Linux has no hold that stops a file being renamed over");
#endif
    }
};

QTEST_GUILESS_MAIN(ReplaceHeldFileTest)
#include "replace_held_file_test.moc"
