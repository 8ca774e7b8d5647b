// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet program keeps the sales list open while the clerk works on it, and on Windows
// it holds the file with write access, letting others only read: the import must read it all the
// same.
#include "import/sheet.h"

#include "support/test_data.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace kpxml;

class WorkbookTest : public QObject
{
    Q_OBJECT

private slots:
    void testReadsAWorkbookTheSpreadsheetProgramHolds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("xlsx") << QStringLiteral("销货清单样板.xlsx");
        QTest::newRow("xls") << QStringLiteral("销货清单样板.xls");
    }

    void testReadsAWorkbookTheSpreadsheetProgramHolds()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(QFile::copy(test::sampleWorkbook(name), path));
#ifdef Q_OS_WIN
        // As the spreadsheet program opens it: read and write, sharing reading only.
        const HANDLE holder =
            CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                        GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(holder != INVALID_HANDLE_VALUE);
#else
        QFile holder(path);
        QVERIFY(holder.open(QIODevice::ReadWrite));
#endif
        const std::unique_ptr<Sheet> sheet = readActiveSheet(path);
#ifdef Q_OS_WIN
        CloseHandle(holder);
#endif
        QVERIFY(sheet);
        QVERIFY(!sheet->name.isEmpty());
    }
};

QTEST_GUILESS_MAIN(WorkbookTest)
#include "workbook_test.moc"
