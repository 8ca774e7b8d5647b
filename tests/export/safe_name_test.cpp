// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/safe_name.h"

#include "export/atomic_file.h"
#include "model/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kpxml;

// Checks how safeNameComponent turns any text into a single file or folder name. One table pairs
// names with their safe forms and serves two tests: the first compares the returned text, the
// second creates a folder of the safe name and writes a file into it, so that the file system
// confirms the expected form. Names made only of dots have a table of their own, since they must
// be refused with an Error.
class SafeNameTest : public QObject
{
    Q_OBJECT

private slots:
    void testSafeName_data();
    void testSafeName();
    // Runs the folder test on the same table, so a name added there is tried on disk as well. That
    // test fetches only the safe column.
    void testSafeNameMakesAFolder_data() { testSafeName_data(); }
    void testSafeNameMakesAFolder();
    void testOnlyDotsRefused_data();
    void testOnlyDotsRefused();
};

void SafeNameTest::testSafeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "甲公司"
                           << "甲公司";
    QTest::newRow("full-width space stays") << "甲　公司"
                                            << "甲　公司";
    // Windows drops a trailing dot or blank and refuses device names.
    QTest::newRow("trailing dot") << "甲公司."
                                  << "甲公司_";
    QTest::newRow("trailing blank") << "甲公司 "
                                    << "甲公司_";
    QTest::newRow("device name") << "CON"
                                 << "CON_";
    QTest::newRow("device name in lower case") << "nul"
                                               << "nul_";
    // The underscore goes before the first dot, not at the end: the device is recognised by what
    // stands before that dot, and the extension is kept.
    QTest::newRow("device name with an extension") << "Aux.txt"
                                                   << "Aux_.txt";
    QTest::newRow("device name with two extensions") << "prn.tar.gz"
                                                     << "prn_.tar.gz";
    // The blank before the dot does not hide the device name. It is kept, and the underscore
    // follows it.
    QTest::newRow("device name before a blank and an extension") << "NUL .x"
                                                                 << "NUL _.x";
    QTest::newRow("COM1 and LPT9") << "COM1"
                                   << "COM1_";
    QTest::newRow("LPT9 with an extension") << "lpt9.doc"
                                            << "lpt9_.doc";
    // One underscore is enough: put in place of the trailing dot, it already makes the name differ
    // from the device.
    QTest::newRow("device name with a trailing dot") << "CON."
                                                     << "CON_";
    QTest::newRow("COM0 is no device") << "COM0"
                                       << "COM0";
    QTest::newRow("COM10 is no device") << "COM10"
                                        << "COM10";
    // A device name counts only as the whole part before the first dot, so neither this longer
    // name nor the next one, where it comes after the dot, is changed.
    QTest::newRow("device name inside a longer name") << "CONSOLE公司"
                                                      << "CONSOLE公司";
    QTest::newRow("device name after other text") << "甲.CON"
                                                  << "甲.CON";
    // Two dots in a row become one underscore and so does each slash: dots, slash, dots, slash
    // give four.
    QTest::newRow("climbs out") << "../../etc"
                                << "____etc";
    // Colon and backslash give the two underscores before x; backslash, two dots and backslash
    // give the three after it.
    QTest::newRow("windows path") << "C:\\x\\..\\y"
                                  << "C__x___y";
    QTest::newRow("windows forbidden") << "a*b?c\"d<e>f|g:h"
                                       << "a_b_c_d_e_f_g_h";
    QTest::newRow("control characters") << QStringLiteral("a\tb\x7f"
                                                          "c")
                                        << "a_b_c";
    QTest::newRow("emoji and ampersand") << "😀&甲"
                                         << "😀&甲";
    // A single dot inside a name stays; only the pair is replaced.
    QTest::newRow("dots inside a name") << "A.B..C"
                                        << "A.B_C";
}

void SafeNameTest::testSafeName()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(safeNameComponent(name), safe);
}

// The safe name makes a real folder of exactly that name, with an invoice file in it: on Windows a
// device name would have reached the device and a trailing dot been dropped.
void SafeNameTest::testSafeNameMakesAFolder()
{
    QFETCH(QString, safe);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(safe));
    const QString file = root.filePath(safe + QStringLiteral("/发票.xml"));
    writeFileAtomically(file, "<x/>");
    // Hidden entries are listed too, so a folder created under a slightly different name, or a
    // second entry beside it, fails here.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{safe});
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("<x/>"));
}

void SafeNameTest::testOnlyDotsRefused_data()
{
    // These are not turned into underscores, as a trailing dot or a pair of dots in a longer name
    // would be.
    QTest::addColumn<QString>("name");
    QTest::newRow("one dot") << ".";
    QTest::newRow("two dots") << "..";
    QTest::newRow("three dots") << "...";
}

void SafeNameTest::testOnlyDotsRefused()
{
    QFETCH(QString, name);
    QVERIFY_THROWS_EXCEPTION(Error, safeNameComponent(name));
}

QTEST_GUILESS_MAIN(SafeNameTest)
#include "safe_name_test.moc"
