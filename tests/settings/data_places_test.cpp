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

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace kpxml;

namespace {

// Makes the missing folders, then replaces the file's content. The result of mkpath is not looked
// at, because open fails when the folder is not there. The file is closed when the function
// returns, so a caller can read the bytes back at once.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The decision tests fill a PlaceFacts by hand and pass it to decideDataPlaces, so neither the
// machine's folders nor its environment sway them, and the rules of both platforms run on either
// one. testCurrentFacts is the counterpart: it gathers real facts with currentPlaceFacts, in a
// version for each platform. The remaining tests check the output folder a user chooses and the
// writing of settings files in temporary folders.
class DataPlacesTest : public QObject
{
    Q_OBJECT

private slots:
    // A row streams its values in the order of the columns: six facts about the machine, then the
    // six results expected from them. A new column therefore needs a value at the same position in
    // each row.
    void testDecision_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("xdgConfigHome");
        QTest::addColumn<QString>("xdgDataHome");
        QTest::addColumn<QString>("documents");
        // The files that exist in the row's imagined file system; whatever is not listed counts as
        // missing.
        QTest::addColumn<QStringList>("existing");
        // expected
        QTest::addColumn<bool>("perUser");
        QTest::addColumn<QString>("readIni");
        QTest::addColumn<QString>("writeIni");
        // The file a new user file starts from. It is filled only in rows where the office's file
        // is read because the user has none.
        QTest::addColumn<QString>("seedIni");
        QTest::addColumn<QString>("registerFile");
        QTest::addColumn<QString>("outputRoot");

        const QString copy = QStringLiteral("/opt/kpxml");
        const QString sys = QStringLiteral("/etc/kpxml/kpxml.ini");
        // Where the user's files are expected when the XDG variables give no usable folder: below
        // .config and .local/share of the home folder /home/li.
        const QString userIni = QStringLiteral("/home/li/.config/kpxml/kpxml.ini");
        const QString userDb = QStringLiteral("/home/li/.local/share/kpxml/DBInfo.db");
        const QString docs = QStringLiteral("/home/li/Documents/kpxml");

        // A folder that can be written is portable whatever the user's folders hold.
        QTest::newRow("writable, register beside")
            << copy << true << QStringLiteral("") << QStringLiteral("") << QStringLiteral("")
            << QStringList{QStringLiteral("/opt/kpxml/DBInfo.db"),
                           QStringLiteral("/opt/kpxml/kpxml.ini")}
            << false << QStringLiteral("/opt/kpxml/kpxml.ini")
            << QStringLiteral("/opt/kpxml/kpxml.ini") << QStringLiteral("")
            << QStringLiteral("/opt/kpxml/DBInfo.db") << copy;
        // The trailing slash of the program folder must not show in the results: /opt/kpxml/ gives
        // /opt/kpxml as output root and a single slash before the file names. Both ini files on
        // the list are passed over, and so are the XDG and documents folders.
        QTest::newRow("writable, no register, user and office ini present")
            << QStringLiteral("/opt/kpxml/") << true << QStringLiteral("/x/conf")
            << QStringLiteral("/x/data") << QStringLiteral("/home/li/文档")
            << QStringList{sys, QStringLiteral("/x/conf/kpxml/kpxml.ini")} << false
            << QStringLiteral("/opt/kpxml/kpxml.ini") << QStringLiteral("/opt/kpxml/kpxml.ini")
            << QStringLiteral("") << QStringLiteral("/opt/kpxml/DBInfo.db") << copy;

        // Installed: the user's folders, with the XDG variables unset, set, or set wrongly.
        QTest::newRow("read-only, XDG unset, no ini")
            << QStringLiteral("/usr/lib/kpxml") << false << QStringLiteral("") << QStringLiteral("")
            << QStringLiteral("") << QStringList{} << true << userIni << userIni
            << QStringLiteral("") << userDb << docs;
        // The configuration folder ends in a slash and the data folder does not; both must give
        // paths with single slashes. The two variables work apart from each other: settings go
        // below /x/conf, the register below /x/data.
        QTest::newRow("read-only, XDG set")
            << QStringLiteral("/usr/lib/kpxml") << false << QStringLiteral("/x/conf/")
            << QStringLiteral("/x/data") << QStringLiteral("")
            << QStringList{QStringLiteral("/x/conf/kpxml/kpxml.ini")} << true
            << QStringLiteral("/x/conf/kpxml/kpxml.ini")
            << QStringLiteral("/x/conf/kpxml/kpxml.ini") << QStringLiteral("")
            << QStringLiteral("/x/data/kpxml/DBInfo.db") << docs;
        // A value that does not start at the root is treated as if it were unset, so conf and
        // ./data lead to the same paths as the row with no variables.
        QTest::newRow("read-only, XDG relative: ignored")
            << QStringLiteral("/usr/lib/kpxml") << false << QStringLiteral("conf")
            << QStringLiteral("./data") << QStringLiteral("") << QStringList{} << true << userIni
            << userIni << QStringLiteral("") << userDb << docs;
        // The file in ~/.config is not searched for once the variable names another folder: the
        // read path is the one below /x/conf, though no file exists there, and nothing is taken as
        // a seed. The data variable is unset, so the register stays in the default folder.
        QTest::newRow("read-only, ini in ~/.config while XDG_CONFIG_HOME is elsewhere")
            << QStringLiteral("/usr/lib/kpxml") << false << QStringLiteral("/x/conf")
            << QStringLiteral("") << QStringLiteral("") << QStringList{userIni} << true
            << QStringLiteral("/x/conf/kpxml/kpxml.ini")
            << QStringLiteral("/x/conf/kpxml/kpxml.ini") << QStringLiteral("") << userDb << docs;
        // The folder the system names is used in place of Documents, with its trailing slash
        // dropped before kpxml is added.
        QTest::newRow("read-only, Chinese documents folder")
            << QStringLiteral("/usr/lib/kpxml") << false << QStringLiteral("") << QStringLiteral("")
            << QStringLiteral("/home/li/文档/") << QStringList{} << true << userIni << userIni
            << QStringLiteral("") << userDb << QStringLiteral("/home/li/文档/kpxml");

        // The user's file first, the office's while the user has none.
        QTest::newRow("user ini and office ini")
            << QStringLiteral("/usr/lib/kpxml") << false << QStringLiteral("") << QStringLiteral("")
            << QStringLiteral("") << QStringList{userIni, sys} << true << userIni << userIni
            << QStringLiteral("") << userDb << docs;
        // Reading and writing part here: the settings come from the office's file, a change goes
        // to the user's path, and the seed tells the writer which file to copy first.
        QTest::newRow("office ini only")
            << QStringLiteral("/usr/lib/kpxml") << false << QStringLiteral("") << QStringLiteral("")
            << QStringLiteral("") << QStringList{sys} << true << sys << userIni << sys << userDb
            << docs;

        // Root can write /usr/bin; a package's program is installed all the same.
        QTest::newRow("/usr/bin written by root")
            << QStringLiteral("/usr/bin") << true << QStringLiteral("") << QStringLiteral("")
            << QStringLiteral("") << QStringList{sys} << true << sys << userIni << sys << userDb
            << docs;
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
        facts.rules = PlaceRules::Xdg;
        facts.programFolder = programFolder;
        facts.programFolderWritable = writable;
        // True only for the last row, whose folder is writable. It shows that this fact outweighs
        // the right to write: the places are per user all the same.
        facts.systemProgramFolder = programFolder == u"/usr/bin";
        facts.home = QStringLiteral("/home/li");
        facts.xdgConfigHome = xdgConfigHome;
        facts.xdgDataHome = xdgDataHome;
        facts.documentsFolder = documents;
        // Stands in for the disk, so no path in the table has to exist. The lambda keeps its own
        // copy of the list.
        facts.fileExists = [existing](const QString &path) { return existing.contains(path); };
        const DataPlaces places = decideDataPlaces(facts);

        // QTEST compares the value with the column of that name in the current row, which is why
        // the expected columns are not fetched above.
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

    // The same rule with Windows' folders: %APPDATA%, %LOCALAPPDATA%, the office's file in
    // %PROGRAMDATA%, Documents; Program Files counts as installed even for an administrator.
    void testWindowsDecision_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("appData");
        QTest::addColumn<QString>("localAppData");
        QTest::addColumn<QStringList>("existing");

        // From here on the columns are results, the same six as in testDecision.
        QTest::addColumn<bool>("perUser");
        QTest::addColumn<QString>("readIni");
        QTest::addColumn<QString>("writeIni");
        QTest::addColumn<QString>("seedIni");
        QTest::addColumn<QString>("registerFile");
        QTest::addColumn<QString>("outputRoot");

        const QString installed = QStringLiteral("C:/Program Files/kpxml");
        // The variables come with backslashes, and the local folder also ends in one. The expected
        // paths below have forward slashes throughout and no doubled one, so the decision has to
        // convert and trim what it is given.
        const QString roaming = QStringLiteral("C:\\Users\\李\\AppData\\Roaming");
        const QString local = QStringLiteral("C:\\Users\\李\\AppData\\Local\\");
        const QString office = QStringLiteral("C:/ProgramData/kpxml/kpxml.ini");
        const QString userIni = QStringLiteral("C:/Users/李/AppData/Roaming/kpxml/kpxml.ini");
        const QString userDb = QStringLiteral("C:/Users/李/AppData/Local/kpxml/DBInfo.db");
        const QString docs = QStringLiteral("C:/Users/李/Documents/kpxml");

        // The office's file exists, yet a portable copy neither reads it nor takes it as a seed.
        QTest::newRow("unpacked zip in a writable folder: everything beside the program")
            << QStringLiteral("D:/工具/kpxml") << true << roaming << local << QStringList{office}
            << false << QStringLiteral("D:/工具/kpxml/kpxml.ini")
            << QStringLiteral("D:/工具/kpxml/kpxml.ini") << QString()
            << QStringLiteral("D:/工具/kpxml/DBInfo.db") << QStringLiteral("D:/工具/kpxml");
        // With no file anywhere, the user's path is still both the read and the write path; a
        // missing file is no reason to look elsewhere.
        QTest::newRow("installed, no settings yet")
            << installed << false << roaming << local << QStringList{} << true << userIni << userIni
            << QString() << userDb << docs;
        // Differs from the row above only in the writable flag, and expects the same results.
        QTest::newRow("installed, run by an administrator who can write Program Files")
            << installed << true << roaming << local << QStringList{} << true << userIni << userIni
            << QString() << userDb << docs;
        QTest::newRow("installed, the office's file while the user has none")
            << installed << false << roaming << local << QStringList{office} << true << office
            << userIni << office << userDb << docs;
        // The office's file is listed first on purpose of no effect: the lookup only asks whether
        // a path is on the list, so the preference for the user's file has to come from the
        // decision.
        QTest::newRow("installed, the user's own file first")
            << installed << false << roaming << local << QStringList{office, userIni} << true
            << userIni << userIni << QString() << userDb << docs;
        // Without the variables the paths are built from the home folder C:/Users/李, with
        // AppData/Roaming for the settings and AppData/Local for the register.
        QTest::newRow("installed, variables missing: the profile's AppData folders")
            << installed << false << QString() << QString() << QStringList{} << true << userIni
            << userIni << QString() << userDb << docs;
    }

    void testWindowsDecision()
    {
        QFETCH(QString, programFolder);
        QFETCH(bool, writable);
        QFETCH(QString, appData);
        QFETCH(QString, localAppData);
        QFETCH(QStringList, existing);

        PlaceFacts facts;
        facts.rules = PlaceRules::Windows;
        facts.programFolder = programFolder;
        facts.programFolderWritable = writable;
        // Matches by the start of the path, so C:/Program Files/kpxml counts as a system folder
        // and D:/工具/kpxml does not.
        facts.systemProgramFolder = programFolder.startsWith(u"C:/Program Files");
        facts.home = QStringLiteral("C:/Users/李");
        facts.appData = appData;
        facts.localAppData = localAppData;
        facts.documentsFolder = QStringLiteral("C:/Users/李/Documents");
        // Passed in as a fact, since the folder comes from the environment on Windows.
        // testDecision leaves this field alone and still expects /etc/kpxml/kpxml.ini.
        facts.systemSettingsFile = QStringLiteral("C:/ProgramData/kpxml/kpxml.ini");
        facts.fileExists = [existing](const QString &path) { return existing.contains(path); };
        const DataPlaces places = decideDataPlaces(facts);

        QTEST(places.perUser, "perUser");
        QTEST(places.settings.readPath, "readIni");
        QTEST(places.settings.writePath, "writeIni");
        QTEST(places.settings.seedPath, "seedIni");
        QTEST(places.registerFile, "registerFile");
        // There is no column for this flag because it must equal perUser in each row.
        QCOMPARE(places.makeMissingRegister, places.perUser);
        QTEST(places.defaultOutputRoot, "outputRoot");
    }

    void testChosenOutputRoot_data()
    {
        QTest::addColumn<bool>("perUser");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("root");
        // Two blanks count as no choice, so a field holding only spaces falls back to the default
        // root.
        QTest::newRow("none: the default")
            << true << QStringLiteral("  ") << QStringLiteral("/home/li/文档/kpxml");
        QTest::newRow("absolute") << true << QStringLiteral("/srv/发票/")
                                  << QStringLiteral("/srv/发票");
        // The tilde stands for the home folder even in a portable copy, where a plain relative
        // path would go below the program folder.
        QTest::newRow("under home")
            << false << QStringLiteral("~/发票") << QStringLiteral("/home/li/发票");
        // This row and the next choose the same name: it lands below the home folder for an
        // installed program and below the program folder for a portable one.
        QTest::newRow("relative, per user")
            << true << QStringLiteral("发票") << QStringLiteral("/home/li/发票");
        QTest::newRow("relative, portable")
            << false << QStringLiteral("发票") << QStringLiteral("/opt/kpxml/发票");
    }

    void testChosenOutputRoot()
    {
        QFETCH(bool, perUser);
        QFETCH(QString, chosen);
        // Filled by hand without decideDataPlaces; home, program folder and default root are the
        // same in each row, so only perUser and the chosen text make the difference.
        DataPlaces places;
        places.perUser = perUser;
        places.home = QStringLiteral("/home/li");
        places.programFolder = QStringLiteral("/opt/kpxml");
        places.defaultOutputRoot = QStringLiteral("/home/li/文档/kpxml");
        QTEST(outputRootOf(places, chosen), "root");
    }

    // The clerk's first change makes the user's file as a copy of the office's, so the office's
    // register stays in force; the office's file is never written.
    void testFirstWriteStartsFromTheOfficeFile()
    {
        QTemporaryDir dir;
        const QString office = dir.filePath(QStringLiteral("etc/kpxml/kpxml.ini"));
        const QByteArray officeBytes = "[register]\ndriver=postgresql\nhost=db.office.lan\n";
        QVERIFY(writeFile(office, officeBytes));
        // Leaves the office's file readable only, as a clerk would find it. Its bytes are compared
        // at the end as well, because root can write in spite of the permissions.
        QFile::setPermissions(
            office, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const SettingsFile file{
            office, dir.filePath(QStringLiteral("home/.config/kpxml/kpxml.ini")), office};

        // Neither the user's file nor its folders exist yet, so this first write has to make them
        // and bring over the office's content. The second write finds the file there and must keep
        // both that content and the rate setting.
        QVERIFY(writePerLineRates(file, true));
        QVERIFY(writeOutputRoot(file, QStringLiteral("/srv/发票")));

        // Reads the new file alone, with no seed named, so the server settings checked below can
        // only come from what was copied into it.
        const ProgramSettings user = readSettings({file.writePath, file.writePath, {}});
        QVERIFY(user.perLineRates);
        QVERIFY(user.buyerRegister.onServer);
        QVERIFY(user.buyerRegister.connection.contains(QStringLiteral("db.office.lan")));
        QCOMPARE(user.outputRoot, QStringLiteral("/srv/发票"));
        QFile officeFile(office);
        QVERIFY(officeFile.open(QIODevice::ReadOnly));
        QCOMPARE(officeFile.readAll(), officeBytes);
    }

    void testUnwritableSettingsFolderIsReported()
    {
        // A plain file stands where the path needs a folder, so the folders below it cannot be
        // made. Unlike a missing permission, this stops root too.
        QTemporaryDir dir;
        QVERIFY(
            writeFile(dir.filePath(QStringLiteral("blocker")), "a file where a folder must go"));
        const QString path = dir.filePath(QStringLiteral("blocker/kpxml/kpxml.ini"));
        QVERIFY(!writePerLineRates({path, path, {}}, true));
    }

#ifdef Q_OS_WIN
    // The facts of a real run on Windows: the folders from the environment, the office's file in
    // %PROGRAMDATA%, a folder under Program Files, a folder the user can write.
    void testCurrentFacts()
    {
        QTemporaryDir folder;
        const PlaceFacts facts = currentPlaceFacts(folder.path());
        QVERIFY(facts.programFolderWritable);
        QVERIFY(!facts.systemProgramFolder);
        // The two AppData folders are reported just as the environment gives them, backslashes
        // included; decideDataPlaces converts them later. The path of the office's file already
        // has forward slashes.
        QCOMPARE(facts.appData, qEnvironmentVariable("APPDATA"));
        QCOMPARE(facts.localAppData, qEnvironmentVariable("LOCALAPPDATA"));
        QCOMPARE(facts.systemSettingsFile,
                 QString(QDir::fromNativeSeparators(qEnvironmentVariable("PROGRAMDATA"))
                         + u"/kpxml/kpxml.ini"));
        QVERIFY(!facts.documentsFolder.isEmpty());

        const QString programFiles =
            QDir::fromNativeSeparators(qEnvironmentVariable("ProgramFiles")) + u"/kpxml-test";
        // The folder really has to be made, which takes an account that may write below Program
        // Files.
        QVERIFY(QDir().mkpath(programFiles));
        const PlaceFacts installed = currentPlaceFacts(programFiles);
        // Removed before the checks, because a failed QVERIFY leaves the function at once and the
        // folder would stay behind.
        QDir(programFiles).removeRecursively();
        QVERIFY(installed.systemProgramFolder);
        QVERIFY(decideDataPlaces(installed).perUser);
    }
#else
    // The facts of a real run: the documents folder as xdg-user-dirs names it, a system program
    // folder, and a folder that cannot be written.
    void testCurrentFacts()
    {
        QTemporaryDir home;
        // Kept so that the variables can be put back; they belong to the whole process, and the
        // tests that run later would see the temporary folders.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("conf"))));
        // xdg-user-dirs keeps its folder names in this file below XDG_CONFIG_HOME. $HOME inside it
        // stands for the temporary home, so the documents folder expected below is 文档 in that
        // folder.
        QVERIFY(writeFile(home.filePath(QStringLiteral("conf/user-dirs.dirs")),
                          "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n"));
        const QString folder = home.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(folder));
        // The owner may list and enter the folder but not create files in it, which makes it a
        // read-only program folder.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

        // Both sets of facts are gathered while the changed environment and permissions hold.
        // These are put back before the first comparison, as a failed one returns from the test.
        const PlaceFacts facts = currentPlaceFacts(folder);
        const PlaceFacts system = currentPlaceFacts(QStringLiteral("/usr/bin"));
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);

        QCOMPARE(facts.home, home.path());
        QCOMPARE(facts.documentsFolder, home.filePath(QStringLiteral("文档")));
        QCOMPARE(facts.xdgConfigHome, home.filePath(QStringLiteral("conf")));
        QVERIFY(!facts.systemProgramFolder);
        // The path alone decides this, whoever runs the test: /usr/bin is a system folder, the
        // temporary bin folder above is not.
        QVERIFY(system.systemProgramFolder);
        if (geteuid() != 0) // root writes anywhere
            QVERIFY(!facts.programFolderWritable);
    }
#endif
};

QTEST_GUILESS_MAIN(DataPlacesTest)
#include "data_places_test.moc"
