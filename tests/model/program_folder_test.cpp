// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/program_folder.h"

#include <QDir>
#include <QTest>

using namespace kpxml;

// Every path beside the program is made here: one separator between the folder and the name,
// however the folder was given.
class ProgramFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void testPaths_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("file");
        QTest::newRow("without separator")
            << QStringLiteral("/opt/kpxml") << QStringLiteral("/opt/kpxml")
            << QStringLiteral("/opt/kpxml/开票软件手工导入数据/甲公司");
        QTest::newRow("with separator")
            << QStringLiteral("/opt/kpxml/") << QStringLiteral("/opt/kpxml")
            << QStringLiteral("/opt/kpxml/开票软件手工导入数据/甲公司");
        QTest::newRow("native separator")
            << QStringLiteral("C:\\kpxml\\") << QStringLiteral("C:\\kpxml")
            << QStringLiteral("C:\\kpxml/开票软件手工导入数据/甲公司");
        QTest::newRow("root") << QStringLiteral("/") << QString()
                              << QStringLiteral("/开票软件手工导入数据/甲公司");
    }
    void testPaths()
    {
        QFETCH(QString, given);
        QFETCH(QString, path);
        QFETCH(QString, file);
        const ProgramFolder folder(given);
        QCOMPARE(folder.path(), path);
        // Paths in it reach the clerk's messages: with the system's own separators.
        QCOMPARE(folder.filePath(u"开票软件手工导入数据/甲公司"), QDir::toNativeSeparators(file));
    }
};

QTEST_GUILESS_MAIN(ProgramFolderTest)
#include "program_folder_test.moc"
