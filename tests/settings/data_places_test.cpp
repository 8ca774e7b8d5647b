// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings, the register and the output go: portable beside the program, or in the
// user's own folders when the program is installed.
#include "settings/data_places.h"
#include "settings/program_settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace kpxml;
using namespace Qt::StringLiterals;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class DataPlacesTest : public QObject
{
    Q_OBJECT

private slots:
    void testDecision_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("xdgConfigHome");
        QTest::addColumn<QString>("xdgDataHome");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QStringList>("existing");
        // expected
        QTest::addColumn<bool>("perUser");
        QTest::addColumn<QString>("readIni");
        QTest::addColumn<QString>("writeIni");
        QTest::addColumn<QString>("seedIni");
        QTest::addColumn<QString>("registerFile");
        QTest::addColumn<QString>("outputRoot");

        const QString copy = u"/opt/kpxml"_s;
        const QString sys = u"/etc/kpxml/kpxml.ini"_s;
        const QString userIni = u"/home/li/.config/kpxml/kpxml.ini"_s;
        const QString userDb = u"/home/li/.local/share/kpxml/DBInfo.db"_s;
        const QString docs = u"/home/li/Documents/kpxml"_s;

        // A folder that can be written is portable whatever the user's folders hold.
        QTest::newRow("writable, register beside")
            << copy << true << u""_s << u""_s << u""_s
            << QStringList{u"/opt/kpxml/DBInfo.db"_s, u"/opt/kpxml/kpxml.ini"_s} << false
            << u"/opt/kpxml/kpxml.ini"_s << u"/opt/kpxml/kpxml.ini"_s << u""_s
            << u"/opt/kpxml/DBInfo.db"_s << copy;
        QTest::newRow("writable, no register, user and office ini present")
            << u"/opt/kpxml/"_s << true << u"/x/conf"_s << u"/x/data"_s << u"/home/li/文档"_s
            << QStringList{sys, u"/x/conf/kpxml/kpxml.ini"_s} << false << u"/opt/kpxml/kpxml.ini"_s
            << u"/opt/kpxml/kpxml.ini"_s << u""_s << u"/opt/kpxml/DBInfo.db"_s << copy;

        // Installed: the user's folders, with the XDG variables unset, set, or set wrongly.
        QTest::newRow("read-only, XDG unset, no ini")
            << u"/usr/lib/kpxml"_s << false << u""_s << u""_s << u""_s << QStringList{} << true
            << userIni << userIni << u""_s << userDb << docs;
        QTest::newRow("read-only, XDG set")
            << u"/usr/lib/kpxml"_s << false << u"/x/conf/"_s << u"/x/data"_s << u""_s
            << QStringList{u"/x/conf/kpxml/kpxml.ini"_s} << true << u"/x/conf/kpxml/kpxml.ini"_s
            << u"/x/conf/kpxml/kpxml.ini"_s << u""_s << u"/x/data/kpxml/DBInfo.db"_s << docs;
        QTest::newRow("read-only, XDG relative: ignored")
            << u"/usr/lib/kpxml"_s << false << u"conf"_s << u"./data"_s << u""_s << QStringList{}
            << true << userIni << userIni << u""_s << userDb << docs;
        QTest::newRow("read-only, ini in ~/.config while XDG_CONFIG_HOME is elsewhere")
            << u"/usr/lib/kpxml"_s << false << u"/x/conf"_s << u""_s << u""_s
            << QStringList{userIni} << true << u"/x/conf/kpxml/kpxml.ini"_s
            << u"/x/conf/kpxml/kpxml.ini"_s << u""_s << userDb << docs;
        QTest::newRow("read-only, Chinese documents folder")
            << u"/usr/lib/kpxml"_s << false << u""_s << u""_s << u"/home/li/文档/"_s
            << QStringList{} << true << userIni << userIni << u""_s << userDb
            << u"/home/li/文档/kpxml"_s;

        // The user's file first, the office's while the user has none.
        QTest::newRow("user ini and office ini")
            << u"/usr/lib/kpxml"_s << false << u""_s << u""_s << u""_s << QStringList{userIni, sys}
            << true << userIni << userIni << u""_s << userDb << docs;
        QTest::newRow("office ini only")
            << u"/usr/lib/kpxml"_s << false << u""_s << u""_s << u""_s << QStringList{sys} << true
            << sys << userIni << sys << userDb << docs;

        // Root can write /usr/bin; a package's program is installed all the same.
        QTest::newRow("/usr/bin written by root")
            << u"/usr/bin"_s << true << u""_s << u""_s << u""_s << QStringList{sys} << true << sys
            << userIni << sys << userDb << docs;
    }

    void testDecision()
    {
        QFETCH(QString, programFolder);
        QFETCH(bool, writable);
        QFETCH(QString, xdgConfigHome);
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, documents);
        QFETCH(QStringList, existing);

        PlaceFacts facts;
        facts.programFolder = programFolder;
        facts.programFolderWritable = writable;
        facts.systemProgramFolder = programFolder == u"/usr/bin";
        facts.home = u"/home/li"_s;
        facts.xdgConfigHome = xdgConfigHome;
        facts.xdgDataHome = xdgDataHome;
        facts.documentsFolder = documents;
        facts.fileExists = [existing](const QString &path) { return existing.contains(path); };
        const DataPlaces places = decideDataPlaces(facts);

        QTEST(places.perUser, "perUser");
        QTEST(places.settings.readPath, "readIni");
        QTEST(places.settings.writePath, "writeIni");
        QTEST(places.settings.seedPath, "seedIni");
        QTEST(places.registerFile, "registerFile");
        // Only an installed program makes its register; a portable one leaves that to the run
        // command and init-db.
        QCOMPARE(places.makeMissingRegister, places.perUser);
        QTEST(places.defaultOutputRoot, "outputRoot");
    }

    void testChosenOutputRoot_data()
    {
        QTest::addColumn<bool>("perUser");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("root");
        QTest::newRow("none: the default") << true << u"  "_s << u"/home/li/文档/kpxml"_s;
        QTest::newRow("absolute") << true << u"/srv/发票/"_s << u"/srv/发票"_s;
        QTest::newRow("under home") << false << u"~/发票"_s << u"/home/li/发票"_s;
        QTest::newRow("relative, per user") << true << u"发票"_s << u"/home/li/发票"_s;
        QTest::newRow("relative, portable") << false << u"发票"_s << u"/opt/kpxml/发票"_s;
    }

    void testChosenOutputRoot()
    {
        QFETCH(bool, perUser);
        QFETCH(QString, chosen);
        DataPlaces places;
        places.perUser = perUser;
        places.home = u"/home/li"_s;
        places.programFolder = u"/opt/kpxml"_s;
        places.defaultOutputRoot = u"/home/li/文档/kpxml"_s;
        QTEST(outputRootOf(places, chosen), "root");
    }

    // The clerk's first change makes the user's file as a copy of the office's, so the office's
    // register stays in force; the office's file is never written.
    void testFirstWriteStartsFromTheOfficeFile()
    {
        QTemporaryDir dir;
        const QString office = dir.filePath(u"etc/kpxml/kpxml.ini"_s);
        const QByteArray officeBytes = "[register]\ndriver=postgresql\nhost=db.office.lan\n";
        QVERIFY(writeFile(office, officeBytes));
        QFile::setPermissions(
            office, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const SettingsFile file{office, dir.filePath(u"home/.config/kpxml/kpxml.ini"_s), office};

        QVERIFY(writePerLineRates(file, true));
        QVERIFY(writeOutputRoot(file, u"/srv/发票"_s));

        const ProgramSettings user = readSettings({file.writePath, file.writePath, {}});
        QVERIFY(user.perLineRates);
        QVERIFY(user.buyerRegister.onServer);
        QVERIFY(user.buyerRegister.connection.contains(u"db.office.lan"_s));
        QCOMPARE(user.outputRoot, u"/srv/发票"_s);
        QFile officeFile(office);
        QVERIFY(officeFile.open(QIODevice::ReadOnly));
        QCOMPARE(officeFile.readAll(), officeBytes);
    }

    void testUnwritableSettingsFolderIsReported()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(u"blocker"_s), "a file where a folder must go"));
        const QString path = dir.filePath(u"blocker/kpxml/kpxml.ini"_s);
        QVERIFY(!writePerLineRates({path, path, {}}, true));
    }

    // The facts of a real run: the documents folder as xdg-user-dirs names it, a system program
    // folder, and a folder that cannot be written.
    void testCurrentFacts()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"conf"_s)));
        QVERIFY(writeFile(home.filePath(u"conf/user-dirs.dirs"_s),
                          "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n"));
        const QString folder = home.filePath(u"bin"_s);
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

        const PlaceFacts facts = currentPlaceFacts(folder);
        const PlaceFacts system = currentPlaceFacts(u"/usr/bin"_s);
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);

        QCOMPARE(facts.home, home.path());
        QCOMPARE(facts.documentsFolder, home.filePath(u"文档"_s));
        QCOMPARE(facts.xdgConfigHome, home.filePath(u"conf"_s));
        QVERIFY(!facts.systemProgramFolder);
        QVERIFY(system.systemProgramFolder);
        if (geteuid() != 0) // root writes anywhere
            QVERIFY(!facts.programFolderWritable);
    }
};

QTEST_GUILESS_MAIN(DataPlacesTest)
#include "data_places_test.moc"
