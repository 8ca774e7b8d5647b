// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "buyers/register_file.h"

#include "buyers/buyer_register.h"
#include "model/error.h"
#include "register_fixture.h"
#include "support/recording_messenger.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace kpxml;
using kpxml::test::RecordingMessenger;
using kpxml::test::RegisterFixture;

namespace {

// Every entry of a folder and below it, hidden ones included, as relative paths.
QStringList listing(const QString &folder)
{
    QStringList entries;
    const QDir dir(folder);
    // QDir leaves out broken links unless System is set, and the dangling link case below relies
    // on seeing one.
    const auto filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo &info : dir.entryInfoList(filters, QDir::Name)) {
        entries.append(info.fileName());
        // A linked folder is listed but not entered, so a link cannot lead out of the folder or
        // round in a loop.
        if (info.isDir() && !info.isSymLink()) {
            for (const QString &inner : listing(info.filePath()))
                entries.append(info.fileName() + QLatin1Char('/') + inner);
        }
    }
    return entries;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // A missing file, a folder and an empty file all give an empty result, so the tests compare
    // listing() as well to tell them apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure. The bytes are flushed when the file object is destroyed on
    // return.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An SQLite file made by another program, with the statement's table and nothing else.
bool makeDatabase(const QString &path, const QString &statement)
{
    const QString name = QStringLiteral("foreign_database");
    bool made = false;
    {
        // The handle lives in a block of its own because Qt wants no QSqlDatabase or QSqlQuery
        // left on a connection when removeDatabase() is called. The query below is a temporary and
        // is gone before close().
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        made = db.open() && QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return made;
}

} // namespace

// The refusal cases share one pattern: put something at the register's path, note the folder's
// listing and the file's bytes, make the call, then compare both again. That way a stray journal,
// a temporary file or a changed byte fails the test even when the call itself reports the right
// result.
class RegisterFileTest : public QObject
{
    Q_OBJECT

private slots:
    // The folder is given with a trailing slash, which must not be doubled in the result.
    void testRegisterPath()
    {
        // Shown to the clerk, so with the system's own separators.
        QCOMPARE(registerPath(ProgramFolder(QStringLiteral("/opt/kpxml/"))),
                 QDir::toNativeSeparators(QStringLiteral("/opt/kpxml/DBInfo.db")));
    }

    void testOpenRefusesWhatIsNoRegister_data()
    {
        QTest::addColumn<QString>("kind");
        // This kind has no branch in the test, so the folder simply stays empty.
        QTest::newRow("missing file") << QStringLiteral("missing");
        QTest::newRow("text file") << QStringLiteral("text");
        // SQLite takes a file of no bytes for a valid empty database, so the refusal has to come
        // from looking for the table.
        QTest::newRow("empty file") << QStringLiteral("empty");
        QTest::newRow("database without the table") << QStringLiteral("other table");
        // The table made for this row has the other six columns, so the one missing name must be
        // enough to refuse it.
        QTest::newRow("table without a column") << QStringLiteral("no Skr");
        QTest::newRow("folder") << QStringLiteral("folder");
    }

    // None of these opens, and the folder is left exactly as it was: no file, table or
    // journal is created, and an existing file keeps every byte.
    void testOpenRefusesWhatIsNoRegister()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = registerPath(ProgramFolder(dir.path()));
        if (kind == u"text")
            QVERIFY(writeFile(path, "Gfmc,Gfsh\n甲,123\n"));
        else if (kind == u"empty")
            QVERIFY(writeFile(path, QByteArray()));
        else if (kind == u"other table")
            QVERIFY(makeDatabase(path, QStringLiteral("CREATE TABLE Other (ID INTEGER)")));
        else if (kind == u"no Skr")
            QVERIFY(makeDatabase(path,
                                 QStringLiteral("CREATE TABLE CustomerInfo (ID INTEGER "
                                                "PRIMARY KEY, Gfmc, Gfsh, Gfyhzh, Gfdzdh, Fhr)")));
        else if (kind == u"folder")
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("DBInfo.db")));
        const QStringList filesBefore = listing(dir.path());
        const QByteArray bytesBefore = contents(path);

        BuyerRegister db;
        const OpenResult opened = db.open(path);
        QVERIFY(!opened);
        QVERIFY(!db.isOpen());
        QVERIFY(!opened.reason.isEmpty());
        QCOMPARE(listing(dir.path()), filesBefore);
        QCOMPARE(contents(path), bytesBefore);
    }

    void testPathsThatNeedEncoding_data()
    {
        // These characters have a meaning in an SQLite URI. Put in unescaped, "a#b" would be cut
        // at the "#", "a?mode=rwc" would name "a" and allow creating it, and "a%20b" would turn
        // into "a b".
        QTest::addColumn<QString>("folder");
        QTest::newRow("space") << QStringLiteral("my programs");
        QTest::newRow("hash") << QStringLiteral("a#b");
        QTest::newRow("question mark") << QStringLiteral("a?mode=rwc");
        QTest::newRow("percent escape") << QStringLiteral("a%20b");
        QTest::newRow("chinese") << QStringLiteral("开票 工具");
    }

    // The register opens where it is, whatever characters the program folder has, and nothing
    // is created under a mangled name beside it.
    void testPathsThatNeedEncoding()
    {
        QFETCH(QString, folder);
#ifdef Q_OS_WIN
        if (folder.contains(u'?'))
            QSKIP("Windows allows no \"?\" in a folder name");
#endif
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(folder));
        const QString path = registerPath(ProgramFolder(dir.path() + QLatin1Char('/') + folder));
        {
            // The first attempt comes before the register exists and must fail without creating
            // it. The block destroys this object before the folder is listed.
            BuyerRegister db;
            QVERIFY2(!db.open(path), "opened a register that is not there");
        }
        QCOMPARE(listing(dir.path()), QStringList{folder});

        createEmptyRegister(path);
        BuyerRegister db;
        const OpenResult opened = db.open(path);
        QVERIFY2(opened, qPrintable(opened.reason));
        // Writing and counting a record shows that the opened file is usable, and the listing
        // after it that the record did not go to a second file under another name.
        BuyerRecord record;
        record.name = QStringLiteral("甲");
        db.append(record);
        QCOMPARE(db.countByName(QStringLiteral("甲")), 1);
        QCOMPARE(listing(dir.path()), (QStringList{folder, folder + QStringLiteral("/DBInfo.db")}));
    }

    void testCreateEmptyRegister()
    {
        QTemporaryDir dir;
        const QString path = registerPath(ProgramFolder(dir.path()));
        createEmptyRegister(path);
        // Only the register: the temporary file it was built under is gone.
        QCOMPARE(listing(dir.path()), QStringList{QStringLiteral("DBInfo.db")});
        // Other accounts on the machine must be able to read the register, not just the one that
        // created it.
        QVERIFY(QFile::permissions(path).testFlag(QFileDevice::ReadOther));

        BuyerRegister db;
        const OpenResult opened = db.open(path);
        QVERIFY2(opened, qPrintable(opened.reason));
        // An empty answer also shows that the table is there and can be queried.
        QCOMPARE(db.buyerNames(), QStringList());
    }

    void testCreateRefusesWhatIsThere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("register with records") << QStringLiteral("register");
        QTest::newRow("text file") << QStringLiteral("text");
        QTest::newRow("empty file") << QStringLiteral("empty");
        // QFile::exists() follows links and answers false for this one, so such a test alone would
        // take the path for free.
        QTest::newRow("dangling link") << QStringLiteral("link");
        QTest::newRow("folder") << QStringLiteral("folder");
    }

    void testCreateRefusesWhatIsThere()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = registerPath(ProgramFolder(dir.path()));
        if (kind == u"register") {
            createEmptyRegister(path);
            // This register goes out of scope with the branch, so its connection is closed before
            // the listing and bytes are noted.
            BuyerRegister db;
            QVERIFY(db.open(path));
            BuyerRecord record;
            record.name = QStringLiteral("甲");
            db.append(record);
        } else if (kind == u"text") {
            QVERIFY(writeFile(path, "keep me"));
        } else if (kind == u"empty") {
            QVERIFY(writeFile(path, QByteArray()));
        } else if (kind == u"link") {
            QVERIFY(QFile::link(dir.path() + QStringLiteral("/nowhere.db"), path));
        } else {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("DBInfo.db")));
        }
        const QStringList filesBefore = listing(dir.path());
        const QByteArray bytesBefore = contents(path);

        try {
            createEmptyRegister(path);
            QFAIL("an existing file was not refused");
        } catch (const Error &error) {
            // The message has to name the path in the system's own separators, as the clerk sees
            // it elsewhere.
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)),
                     qPrintable(error.message()));
        }
        // For the dangling link this also shows that nothing was written through it, as
        // "nowhere.db" would then appear in the listing.
        QCOMPARE(listing(dir.path()), filesBefore);
        QCOMPARE(contents(path), bytesBefore);
    }

    void testCreateInMissingFolderFails()
    {
        QTemporaryDir dir;
        // The parent folder is missing too. The call must throw and not create "absent" on the
        // way.
        const QString path = dir.path() + QStringLiteral("/absent/DBInfo.db");
        QVERIFY_THROWS_EXCEPTION(Error, createEmptyRegister(path));
        QCOMPARE(listing(dir.path()), QStringList());
    }

    // Start-up without a register: the connection message, failure, and no file made.
    void testStartupWithoutRegister()
    {
        QTemporaryDir dir;
        const ProgramFolder appPath(dir.path());
        BuyerRegister db;
        RecordingMessenger messenger;
        const OpenResult opened =
            openRegisterAtStartup(db, RegisterLocation::file(registerPath(appPath)), messenger);
        QVERIFY(!opened);
        QVERIFY(!opened.reason.isEmpty());
        // QCOMPARE leaves the test when it fails, so shown[0] is read only once there is exactly
        // one message.
        QCOMPARE(messenger.shown.size(), 1);
        QCOMPARE(messenger.shown[0].kind, RecordingMessenger::Kind::Plain);
        QCOMPARE(messenger.shown[0].text,
                 QStringLiteral("数据库服务器连接出现问题！\r\n\r\n请联系管理员检查解决！"));
        QVERIFY(!db.isOpen());
        QCOMPARE(listing(dir.path()), QStringList());
    }

    void testStartupWithRegister()
    {
        RegisterFixture fixture;
        BuyerRegister db;
        RecordingMessenger messenger;
        // path() is filled for the file back end only, so this case needs the fixture to be a file
        // register.
        QVERIFY(openRegisterAtStartup(db, RegisterLocation::file(fixture.path()), messenger));
        QVERIFY(db.isOpen());
        QCOMPARE(messenger.texts(), QStringList());
    }

    // Each register holds a connection of its own and gives it back when destroyed; a second
    // open moves the same connection to another file.
    void testConnectionsBelongToTheirRegister()
    {
        RegisterFixture first;
        RegisterFixture second;
        // Noted after the fixtures and before the registers, so the comparison at the end concerns
        // the connections of a and b alone.
        const QStringList connectionsBefore = QSqlDatabase::connectionNames();
        {
            BuyerRegister a;
            BuyerRegister b;
            QVERIFY(a.open(first.path()));
            QVERIFY(b.open(second.path()));
            BuyerRecord record;
            record.name = QStringLiteral("甲");
            a.append(record);
            // The record went into the first file, so b, open on the second, must not see it.
            // After moving to the first file, b reads what a stored.
            QCOMPARE(b.buyerNames(), QStringList());
            QVERIFY(b.open(first.path()));
            QCOMPARE(b.buyerNames(), QStringList{QStringLiteral("甲")});
            // A failed open does not leave b on the file it had before: it ends up closed.
            QVERIFY(!b.open(first.folder() + QStringLiteral("/absent.db")));
            QVERIFY(!b.isOpen());
        }
        // Both registers are destroyed by now, so their connection names must be gone, including
        // that of b, whose last open failed.
        QCOMPARE(QSqlDatabase::connectionNames(), connectionsBefore);
    }
};

// Qt's SQL classes need a QCoreApplication, which this macro creates without requiring a display.
QTEST_GUILESS_MAIN(RegisterFileTest)
#include "register_file_test.moc"
