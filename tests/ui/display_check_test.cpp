// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window without a display: one plain line instead of Qt's abort, and every platform that
// needs no display still starts.
#include "ui/display_check.h"

#include <QHash>
#include <QProcess>
#include <QTest>

using namespace kpxml;

// Checks the decision that no display is available, first as a function and then through the built
// program. The first test feeds displayMissing() a made-up command line and environment per data
// row, so the variables of the machine running the tests play no part. The second starts the real
// executable with the display variables removed and compares its exit status, exit code and both
// output streams. The two tests share no state, and both are skipped where X and Wayland are not
// the native displays.
class DisplayCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void testDisplayMissing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment"); // NAME=value
        QTest::addColumn<bool>("missing");
        const QStringList none;
        QTest::newRow("nothing set") << none << none << true;
        QTest::newRow("X display") << none << QStringList{QStringLiteral("DISPLAY=:0")} << false;
        // Differs from the next row only in XDG_SESSION_TYPE: the Wayland socket's name alone does
        // not count as a display when no platform is chosen.
        QTest::newRow("Wayland display only, no session type")
            << none << QStringList{QStringLiteral("WAYLAND_DISPLAY=wayland-0")} << true;
        QTest::newRow("Wayland session") << none
                                         << QStringList{QStringLiteral("WAYLAND_DISPLAY=wayland-0"),
                                                        QStringLiteral("XDG_SESSION_TYPE=wayland")}
                                         << false;
        QTest::newRow("Wayland session through XWayland")
            << none
            << QStringList{QStringLiteral("DISPLAY=:0"), QStringLiteral("XDG_SESSION_TYPE=wayland")}
            << false;
        QTest::newRow("xcb chosen, no display")
            << none << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")} << true;
        QTest::newRow("xcb chosen, Wayland display only")
            << none
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb"),
                           QStringLiteral("WAYLAND_DISPLAY=wayland-0")}
            << true;
        QTest::newRow("offscreen")
            << none << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")} << false;
        QTest::newRow("offscreen with options")
            << none << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen:fontengine=freetype")}
            << false;
        QTest::newRow("VNC") << none << QStringList{QStringLiteral("QT_QPA_PLATFORM=vnc")} << false;
        // The list is split at the semicolon and one usable entry is enough: wayland has no
        // display here, but xcb has :1. The next row drops DISPLAY and so expects true.
        QTest::newRow("a list with a usable platform")
            << none
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland;xcb"),
                           QStringLiteral("DISPLAY=:1")}
            << false;
        QTest::newRow("a list, none usable")
            << none << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland;xcb")} << true;
        QTest::newRow("-platform wins over the variable")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")}
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")} << false;
        // The reverse of the row above: the variable alone would give false, so true can only come
        // from the argument, here spelled with two dashes.
        QTest::newRow("--platform xcb, no display")
            << QStringList{QStringLiteral("--platform"), QStringLiteral("xcb")}
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")} << true;
        QTest::newRow("-display names one")
            << QStringList{QStringLiteral("-display"), QStringLiteral(":2"),
                           QStringLiteral("清单.xlsx")}
            << none << false;
        // No value follows -platform, so the variable still decides, and offscreen needs no
        // display.
        QTest::newRow("a workbook named -platform is not an option")
            << QStringList{QStringLiteral("-platform")}
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")} << false;
    }

    void testDisplayMissing()
    {
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
        // Darwin is excluded by name in the condition because Qt defines Q_OS_UNIX there too.
        QSKIP("X and Wayland displays are those of Linux and the BSDs");
#endif
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(bool, missing);
        QHash<QString, QString> variables;
        // Only the first equals sign separates name from value:
        // "QT_QPA_PLATFORM=offscreen:fontengine=freetype" keeps "offscreen:fontengine=freetype"
        // whole.
        for (const QString &setting : environment)
            variables.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        DisplayFacts facts;
        facts.arguments = QStringList{QStringLiteral("kpxml")} + arguments;
        // A name not in the row gives an empty string, which stands for an unset variable. The
        // lambda holds a reference, so the hash must outlive facts.
        facts.environment = [&](const char *name) {
            return variables.value(QString::fromLatin1(name));
        };
        QCOMPARE(displayMissing(facts), missing);
    }

    // The program itself, on the X platform with no display anywhere: the clerk reads one line
    // that says what to do, and the exit code says it failed, without an abort.
    void testProgramWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, empty for unset
        QTest::newRow("xcb chosen") << QStringList() << QStringLiteral("xcb");
        QTest::newRow("the default platform") << QStringList() << QString();
        QTest::newRow("with a workbook, as the file manager starts it")
            << QStringList{QStringLiteral("/tmp/销货清单.xlsx")} << QStringLiteral("xcb");
    }

    void testProgramWithoutDisplay()
    {
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
        QSKIP("X and Wayland displays are those of Linux and the BSDs");
#endif
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child inherits the rest of the environment, but a display left over from the
        // developer's own session would let the window open and the test wait for its end.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
            environment.remove(QString::fromLatin1(name));
        // Removed rather than set to empty, so that a platform chosen for the test run itself does
        // not reach the child.
        if (platform.isEmpty())
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        else
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KPXML_WINDOW_PATH), arguments);
        // False after a minute or when the program could not be started.
        QVERIFY(program.waitForFinished(60000));
        // Comes before the exit code, which QProcess defines only for a normal exit; an abort
        // would show as CrashExit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        // Compared whole, so an extra warning from Qt on stderr fails the test too.
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()), noDisplayMessage() + u'\n');
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }
};

// Without a GUI application object the test itself runs on a machine that has no display.
QTEST_GUILESS_MAIN(DisplayCheckTest)
#include "display_check_test.moc"
