// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing an output file that is there already, and one another program has open: the invoicing
// client or a text editor reading an invoice file, the spreadsheet program showing one.
#include "export/atomic_file.h"

#include "model/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kpxml;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class ReplaceHeldFileTest : public QObject
{
    Q_OBJECT

private slots:
    // The new bytes replace the old in one step, nothing left beside them.
    void testReplacesAnExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("发票.xml"));
        writeFileAtomically(path, "old");
        writeFileAtomically(path, "new");
        QCOMPARE(contents(path), QByteArray("new"));
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("发票.xml")});
    }

    // Held open by another program (a handle of this process is checked the same way): on Linux
    // the file is replaced and the reader goes on reading the old bytes; on Windows, where an open
    // file cannot be renamed over, the old file stays whole, nothing is left beside it, and the
    // clerk is told which file and what to do; once the program lets go, it is replaced.
    void testFileHeldOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("发票.xml"));
        writeFileAtomically(path, "old");
        QFile holder(path);
        QVERIFY(holder.open(QIODevice::ReadOnly));
#ifdef Q_OS_WIN
        QString message;
        try {
            writeFileAtomically(path, "new");
        } catch (const Error &e) {
            message = e.message();
        }
        QCOMPARE(
            message,
            QStringLiteral("无法保存文件“%1”：文件已被其他程序打开（请关闭打开它的程序后重试）")
                .arg(QDir::toNativeSeparators(path)));
        QCOMPARE(contents(path), QByteArray("old"));
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("发票.xml")});
        holder.close();
        writeFileAtomically(path, "new");
#else
        writeFileAtomically(path, "new");
        QCOMPARE(holder.readAll(), QByteArray("old"));
#endif
        QCOMPARE(contents(path), QByteArray("new"));
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("发票.xml")});
    }
};

QTEST_GUILESS_MAIN(ReplaceHeldFileTest)
#include "replace_held_file_test.moc"
