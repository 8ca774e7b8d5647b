// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What only a register on a server has: clerks working at the same moment, connections that
// break, logins that are refused, and setting the table up. Runs against the test server.
#include "buyers/buyer_commands.h"
#include "buyers/buyer_database.h"
#include "buyers/register_file.h"
#include "model/error.h"
#include "register_fixture.h"
#include "support/fake_buyer_view.h"
#include "support/recording_messenger.h"
#include "support/scratch_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>

using namespace kpxml;
using namespace Qt::StringLiterals;
using kpxml::test::FakeBuyerView;
using kpxml::test::RecordingMessenger;
using kpxml::test::RegisterFixture;

namespace {

const QString kConnectionMessage = u"数据库服务器连接出现问题！\r\n\r\n请联系管理员检查解决！"_s;

// A clerk: a register connection of its own, a window and the messages shown to the clerk.
struct Clerk
{
    BuyerDatabase database;
    FakeBuyerView view;
    RecordingMessenger messenger;
    BuyerEditor editor{view, database, messenger};
    QString failure; // the store's error that ended a command
    QString details; // its technical text

    explicit Clerk(const RegisterLocation &location)
    {
        if (const OpenResult opened = database.open(location); !opened)
            qFatal("register did not open: %s", qPrintable(opened.reason));
        view.details.taxNumber = u"T"_s;
        view.details.bankAccount = u"B"_s;
        view.details.addressPhone = u"D"_s;
    }
    void save(const QString &buyer)
    {
        view.name = buyer;
        try {
            editor.saveNewBuyer();
        } catch (const Error &error) {
            failure = error.message();
            details = error.details();
        }
    }
};

// Runs a job on a thread of its own, as another clerk's program would run beside this one. The
// job makes its own connections there: a connection belongs to the thread that opened it.
class Beside final : public QThread
{
public:
    explicit Beside(std::function<void()> job)
        : m_job(std::move(job))
    {
        start();
    }
    ~Beside() override { wait(); }

protected:
    void run() override { m_job(); }

private:
    std::function<void()> m_job;
};

// Another session on the server that holds CustomerInfo locked against every use (releasing
// `locked` once it does) while `whileLocked` runs on it, then lets go. Returns what went wrong.
QString holdTable(const QString &database, QSemaphore &locked,
                  const std::function<QString(QSqlDatabase &)> &whileLocked)
{
    // Released whatever happens, so the test never waits for a lock that was not taken.
    const QSemaphoreReleaser releaseLocked(locked);
    const QString name = u"table_holder"_s;
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
        db.setHostName(test::scratchServerFolder());
        db.setDatabaseName(database);
        db.setUserName(u"postgres"_s);
        const bool opened = db.open();
        QSqlQuery query(db);
        if (!opened || !query.exec(u"BEGIN"_s)
            || !query.exec(u"LOCK TABLE CustomerInfo IN ACCESS EXCLUSIVE MODE"_s)) {
            failure = u"could not lock: "_s + db.lastError().text() + query.lastError().text();
        } else {
            locked.release();
            failure = whileLocked(db);
            query.exec(u"ROLLBACK"_s);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

// The table held until as many sessions as asked for wait for it; then, if told to, those
// waiting sessions ended as a server restart would. Gives up after a minute, so a fault cannot
// hang the test.
QString holdTableUntilWaiting(const QString &database, int waiting, bool endThem,
                              QSemaphore &locked)
{
    return holdTable(database, locked, [&](QSqlDatabase &db) {
        QSqlQuery watch(db);
        bool seen = false;
        for (int attempt = 0; attempt < 6000 && !seen; ++attempt) {
            watch.exec(u"SELECT count(*) FROM pg_locks WHERE NOT granted"_s);
            seen = watch.next() && watch.value(0).toInt() >= waiting;
            if (!seen)
                QThread::msleep(10);
        }
        if (!seen)
            return u"the clerks never waited for the lock"_s;
        if (endThem)
            watch.exec(u"SELECT pg_terminate_backend(pid) FROM pg_locks WHERE NOT granted"_s);
        return QString();
    });
}

// The table held until `release` is released (a minute at most).
QString holdTableUntil(const QString &database, QSemaphore &release, QSemaphore &locked)
{
    return holdTable(database, locked, [&](QSqlDatabase &) {
        return release.tryAcquire(1, 60000) ? QString() : u"never released"_s;
    });
}

// Another session that waits (a minute at most) until a session of kpxml's register is in the
// state `condition` names (a test on pg_stat_activity), then ends it as a server restart would.
QString endRegisterSessionOnce(const QString &condition)
{
    const QString name = u"session_ender"_s;
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
        db.setHostName(test::scratchServerFolder());
        db.setDatabaseName(test::processDatabase());
        db.setUserName(u"postgres"_s);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery query(db);
            const QString ended = u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                  "WHERE application_name = 'kpxml' AND datname = "
                                  "current_database() AND "_s
                + condition;
            bool done = false;
            for (int attempt = 0; attempt < 6000 && !done; ++attempt) {
                done = query.exec(ended) && query.next();
                if (!done)
                    QThread::msleep(10);
            }
            if (!done)
                failure = u"no session of the register came to "_s + condition;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

// Makes every read of the register that finds a record take half a minute once a record has been
// added or deleted: CustomerInfo becomes a view over the records whose condition sleeps, armed by
// a trigger on the records. The save's own duplicate test and the delete's count run before the
// change, so only the reload after the commit is held up. Undone by restoreReads().
void slowReadsAfterChange(RegisterFixture &fixture)
{
    for (const QString &statement : {
             u"ALTER TABLE CustomerInfo RENAME TO customer_rows"_s,
             u"CREATE TABLE read_trap (armed boolean NOT NULL)"_s,
             u"INSERT INTO read_trap VALUES (false)"_s,
             u"CREATE FUNCTION arm_read_trap() RETURNS trigger LANGUAGE plpgsql AS "
             "$$ BEGIN UPDATE read_trap SET armed = true; RETURN NULL; END $$"_s,
             u"CREATE TRIGGER arm AFTER INSERT OR DELETE ON customer_rows "
             "FOR EACH STATEMENT EXECUTE FUNCTION arm_read_trap()"_s,
             u"CREATE FUNCTION slow_read() RETURNS boolean LANGUAGE plpgsql VOLATILE AS "
             "$$ BEGIN IF (SELECT armed FROM read_trap) THEN PERFORM pg_sleep(30); END IF; "
             "RETURN true; END $$"_s,
             u"CREATE VIEW CustomerInfo AS SELECT * FROM customer_rows WHERE slow_read()"_s,
         })
        QCOMPARE(fixture.exec(statement), QString());
}

void restoreReads(RegisterFixture &fixture)
{
    for (const QString &statement : {
             u"DROP VIEW CustomerInfo"_s,
             u"DROP FUNCTION slow_read"_s,
             u"DROP TRIGGER arm ON customer_rows"_s,
             u"DROP FUNCTION arm_read_trap"_s,
             u"DROP TABLE read_trap"_s,
             u"ALTER TABLE customer_rows RENAME TO CustomerInfo"_s,
         })
        QCOMPARE(fixture.exec(statement), QString());
}

// The faults a register command can meet on the server.
enum class Fault { ServerDown, ConnectionKilled, TableMissing, LockHeld };

} // namespace

Q_DECLARE_METATYPE(Fault)

namespace {

// The sessions of kpxml's registers on the server end, as when the server restarts between two
// commands.
void endRegisterSessions(RegisterFixture &fixture)
{
    QCOMPARE(fixture.exec(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                          "WHERE application_name = 'kpxml' AND datname = current_database()"_s),
             QString());
}

} // namespace

class RegisterServerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (test::scratchServerFolder().isEmpty())
            QSKIP("no test server: run through CTest, which starts one");
        qputenv("KPXML_TEST_REGISTER", "postgresql");
    }

    // Two clerks save one new name at the same moment: the duplicate test of the second runs
    // only after the first has added the record, so exactly one record results.
    void testTwoClerksSaveOneNameAtOnce()
    {
        RegisterFixture fixture;
        const RegisterLocation location = fixture.location();
        QString holding;
        QStringList shown;
        QStringList failures;
        QMutex mutex;
        // Each clerk opens, saves and closes on a thread of its own: a connection belongs to the
        // thread that opened it.
        const auto clerkSaves = [&] {
            Clerk clerk(location);
            clerk.save(u"丙公司"_s);
            const QMutexLocker lock(&mutex);
            shown += clerk.messenger.texts();
            if (!clerk.failure.isEmpty())
                failures.append(clerk.failure);
        };
        {
            QSemaphore locked;
            Beside holder([&] {
                holding = holdTableUntilWaiting(test::processDatabase(), 2, false, locked);
            });
            locked.acquire();
            Beside first(clerkSaves);
            Beside second(clerkSaves);
        }
        QCOMPARE(holding, QString());
        QCOMPARE(failures, QStringList());
        QCOMPARE(fixture.dump(), QStringList{u"1|丙公司|T|B|D||"_s});
        shown.sort();
        QCOMPARE(shown, (QStringList{u"保存成功！"_s, u"数据库中已存在“丙公司”！"_s}));
    }

    // A connection that broke between two commands is opened again by the next command, which
    // then runs as usual.
    void testConnectionLostBetweenCommands()
    {
        RegisterFixture fixture;
        Clerk clerk(fixture.location());
        clerk.save(u"甲公司"_s);
        endRegisterSessions(fixture);
        clerk.save(u"乙公司"_s);
        QCOMPARE(clerk.failure, QString());
        QCOMPARE(clerk.messenger.texts(), (QStringList{u"保存成功！"_s, u"保存成功！"_s}));
        QCOMPARE(clerk.view.names, (QStringList{u"甲公司"_s, u"乙公司"_s}));
    }

    // A connection that breaks while a save waits inside its transaction: the store's error ends
    // the command, nothing is stored, and the clerk's next command works again.
    void testConnectionLostDuringCommand()
    {
        RegisterFixture fixture;
        Clerk clerk(fixture.location());
        QString holding;
        {
            QSemaphore locked;
            Beside holder(
                [&] { holding = holdTableUntilWaiting(test::processDatabase(), 1, true, locked); });
            locked.acquire();
            clerk.save(u"甲公司"_s);
        }
        QCOMPARE(holding, QString());
        QVERIFY2(clerk.failure.contains(u"terminat"_s, Qt::CaseInsensitive),
                 qPrintable(clerk.failure));
        QCOMPARE(clerk.messenger.texts(), QStringList());
        QCOMPARE(fixture.dump(), QStringList());

        clerk.failure.clear();
        clerk.save(u"甲公司"_s);
        QCOMPARE(clerk.failure, QString());
        QCOMPARE(clerk.messenger.texts(), QStringList{u"保存成功！"_s});
        QCOMPARE(fixture.dump().size(), 1);
    }

    // A clerk modifies or deletes a buyer that another clerk deleted meanwhile: nothing happens.
    void testRecordDeletedByAnotherClerk()
    {
        RegisterFixture fixture;
        Clerk clerk(fixture.location());
        clerk.save(u"甲公司"_s);
        clerk.view.name = u"甲公司"_s;
        clerk.editor.pickBuyer();
        QCOMPARE(clerk.editor.pickedId(), u"1"_s);
        QCOMPARE(fixture.exec(u"DELETE FROM CustomerInfo"_s), QString());
        clerk.messenger.shown.clear();
        clerk.view.name = u"甲公司 新"_s;
        clerk.editor.modifyPickedBuyer();
        clerk.view.name = u"甲公司"_s;
        clerk.editor.deleteBuyersOfName();
        QCOMPARE(clerk.messenger.texts(), QStringList());
        QCOMPARE(fixture.dump(), QStringList());
    }

    void testCommittedChangeSurvivesLostReload_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("listShown");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("save")
            << true << u"box 发票信息保存 none ok: 保存成功！"_s
            << u"box 发票信息保存 warning ok: “丙公司”已保存，只是购方名称列表没有"
               "刷新：列表中已先加上这个名称，下次操作购方信息时会再刷新。"_s
            << QStringList{u"甲公司"_s, u"丁公司"_s, u"丙公司"_s}
            << QStringList{u"1|甲公司|T|B|D||"_s, u"2|丁公司|T|B|D||"_s, u"3|丙公司|T|B|D||"_s};
        QTest::newRow("delete")
            << false << u"box 发票信息删除 none ok: 删除成功！"_s
            << u"box 发票信息删除 warning ok: “甲公司”已删除，只是购方名称列表"
               "没有刷新：列表中已先去掉这个名称，下次操作购方信息时会再刷新。"_s
            << QStringList{u"丁公司"_s} << QStringList{u"2|丁公司|T|B|D||"_s};
    }

    // The connection drops after the change has committed, while the list is reloaded: the
    // command says it is done, then that only the list is behind, which shows what was written;
    // the next command reloads it.
    void testCommittedChangeSurvivesLostReload()
    {
        QFETCH(bool, save);
        QFETCH(QString, done);
        QFETCH(QString, notice);
        QFETCH(QStringList, listShown);
        QFETCH(QStringList, stored);
        RegisterFixture fixture;
        Clerk clerk(fixture.location());
        clerk.save(u"甲公司"_s);
        clerk.save(u"丁公司"_s);
        clerk.messenger.shown.clear();
        slowReadsAfterChange(fixture);
        QString ending;
        {
            Beside ender([&] { ending = endRegisterSessionOnce(u"wait_event = 'PgSleep'"_s); });
            if (save) {
                clerk.save(u"丙公司"_s);
            } else {
                clerk.view.name = u"甲公司"_s;
                clerk.editor.deleteBuyersOfName();
            }
        }
        restoreReads(fixture);
        QCOMPARE(ending, QString());
        QCOMPARE(clerk.failure, QString());
        QCOMPARE(clerk.messenger.shown.size(), 2);
        QCOMPARE(RecordingMessenger::describe(clerk.messenger.shown[0]), done);
        const QStringList lines = clerk.messenger.shown[1].text.split(u'\r');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(RecordingMessenger::describe(clerk.messenger.shown[1]).section(u'\r', 0, 0),
                 notice);
        QVERIFY2(lines[1].contains(u"terminating connection"_s), qPrintable(lines[1]));
        QCOMPARE(clerk.view.names, listShown);
        QCOMPARE(fixture.dump(), stored);

        // The next command reloads the list; another clerk's record shows up in it.
        QCOMPARE(fixture.exec(u"INSERT INTO CustomerInfo (Gfmc) VALUES ('乙公司')"_s), QString());
        clerk.view.name = u"乙公司"_s;
        clerk.editor.pickBuyer();
        QCOMPARE(clerk.view.names, listShown << u"乙公司"_s);
    }

    void testFailureMessages_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("storeText"); // a part of the server's own words
        QTest::newRow("server down")
            << Fault::ServerDown
            << u"无法连接购方信息库服务器，本次操作没有执行。请检查网络连接，或请管理员检查服务器。"_s
            << u"not currently accepting connections"_s;
        QTest::newRow("connection killed")
            << Fault::ConnectionKilled
            << u"与购方信息库服务器的连接中断，本次操作没有保存。请再操作一次。"_s
            << u"terminating connection due to administrator command"_s;
        QTest::newRow("table missing")
            << Fault::TableMissing
            << u"购方信息库中没有购方信息表（CustomerInfo），本次操作没有执行。"
               "请管理员用 kpxml-cli init-db 建表。"_s
            << u"relation \"customerinfo\" does not exist"_s;
        QTest::newRow("lock held")
            << Fault::LockHeld
            << u"购方信息库正被其他开票员或程序占用（已锁定），等候超时，本次操作没有执行。"
               "请稍后再试。"_s
            << u"canceling statement due to lock timeout"_s;
    }

    // Each fault ends a save with a sentence that tells the clerk what to do and the server's
    // words without tabs or SQL on a second line; nothing is stored, and once the fault is gone
    // the clerk's next save works. A lock held by another session is waited for as long as
    // lockTimeout says, then given up.
    void testFailureMessages()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, sentence);
        QFETCH(QString, storeText);
        RegisterFixture fixture;
        RegisterLocation location = fixture.location();
        // Long enough for the other faults to strike while the save waits.
        location.lockWait = std::chrono::seconds(fault == Fault::LockHeld ? 1 : 30);
        Clerk clerk(location);
        const QString database = test::processDatabase();
        const QString allowConnections = u"ALTER DATABASE %1 ALLOW_CONNECTIONS %2"_s;
        QString holding;
        QElapsedTimer waited;
        {
            QSemaphore locked;
            QSemaphore release;
            std::unique_ptr<Beside> holder;
            switch (fault) {
            case Fault::ServerDown:
                QCOMPARE(test::runOnScratchServer(u"postgres"_s,
                                                  {allowConnections.arg(database, u"false"_s)}),
                         QString());
                endRegisterSessions(fixture);
                break;
            case Fault::ConnectionKilled:
                holder = std::make_unique<Beside>(
                    [&] { holding = holdTableUntilWaiting(database, 1, true, locked); });
                locked.acquire();
                break;
            case Fault::TableMissing:
                QCOMPARE(fixture.exec(u"DROP TABLE CustomerInfo"_s), QString());
                break;
            case Fault::LockHeld:
                holder = std::make_unique<Beside>(
                    [&] { holding = holdTableUntil(database, release, locked); });
                locked.acquire();
                break;
            }
            waited.start();
            clerk.save(u"甲公司"_s);
            release.release();
        }
        const qint64 waitedMs = waited.elapsed();
        switch (fault) {
        case Fault::ServerDown:
            QCOMPARE(test::runOnScratchServer(u"postgres"_s,
                                              {allowConnections.arg(database, u"true"_s)}),
                     QString());
            break;
        case Fault::TableMissing:
            createServerRegister(fixture.connectionString());
            break;
        case Fault::ConnectionKilled:
        case Fault::LockHeld:
            break;
        }
        QCOMPARE(holding, QString());
        QCOMPARE(clerk.messenger.texts(), QStringList());
        const QStringList lines = clerk.failure.split(u'\r');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], sentence);
        QVERIFY2(lines[1].contains(storeText), qPrintable(lines[1]));
        for (const QString &noise :
             {u"\t"_s, u"\n"_s, u"LINE"_s, u"qpsqlpstmt"_s, u"()"_s, u"QPSQL"_s})
            QVERIFY2(!lines[1].contains(noise), qPrintable(lines[1]));
        QVERIFY(clerk.details.contains(storeText));
        if (fault == Fault::LockHeld)
            QVERIFY2(waitedMs >= 1000, qPrintable(QString::number(waitedMs)));
        QCOMPARE(fixture.dump(), QStringList());

        clerk.failure.clear();
        clerk.save(u"甲公司"_s);
        QCOMPARE(clerk.failure, QString());
        QCOMPARE(clerk.messenger.texts(), QStringList{u"保存成功！"_s});
        QCOMPARE(fixture.dump(), QStringList{u"1|甲公司|T|B|D||"_s});
    }

    void testStartupFailures_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("reason"); // a part of the store's own text
        const QString folder = test::scratchServerFolder();
        QTest::newRow("server down")
            << u"host=%1/absent dbname=x connect_timeout=2"_s.arg(folder) << u"No such file"_s;
        QTest::newRow("login refused")
            << u"host=%1 dbname=%2 user=nobody_here"_s.arg(folder, test::processDatabase())
            << u"nobody_here"_s;
        QTest::newRow("no CustomerInfo table")
            << test::scratchConnection(u"postgres"_s) << u"customerinfo"_s;
        QTest::newRow("no such database")
            << test::scratchConnection(u"absent_db"_s) << u"absent_db"_s;
        QTest::newRow("not a connection string") << u"host='unterminated"_s << u"quoted"_s;
        QTest::newRow("URI, down")
            << u"postgresql:///x?host=%1/absent"_s.arg(folder) << u"absent"_s;
    }

    // Start-up that cannot reach the register: the same message as for a missing file, and the
    // store's own reason for the administrator.
    void testStartupFailures()
    {
        QFETCH(QString, connection);
        QFETCH(QString, reason);
        RegisterFixture fixture; // a register does exist, in another database than asked for
        BuyerDatabase database;
        RecordingMessenger messenger;
        const OpenResult opened =
            openRegisterAtStartup(database, RegisterLocation::server(connection), messenger);
        QVERIFY(!opened);
        QCOMPARE(messenger.shown.size(), 1);
        QCOMPARE(messenger.shown[0].kind, RecordingMessenger::Kind::Plain);
        QCOMPARE(messenger.shown[0].text, kConnectionMessage);
        QVERIFY2(opened.reason.contains(reason, Qt::CaseInsensitive), qPrintable(opened.reason));
        QVERIFY(!database.isOpen());
    }

    // A clerk's role logs in with the password from libpq's password file; the connection
    // string and the settings never hold it.
    void testPasswordFromPasswordFile()
    {
        RegisterFixture fixture;
        QCOMPARE(fixture.exec(u"DO $$ BEGIN CREATE ROLE kpxml_clerk LOGIN; "
                              "EXCEPTION WHEN duplicate_object THEN NULL; END $$"_s),
                 QString());
        QCOMPARE(fixture.exec(u"ALTER ROLE kpxml_clerk PASSWORD 'Pa:ss\\word'"_s), QString());
        QCOMPARE(
            fixture.exec(u"GRANT SELECT, INSERT, UPDATE, DELETE ON CustomerInfo TO kpxml_clerk"_s),
            QString());
        const QString connection = u"host=%1 dbname=%2 user=kpxml_clerk"_s.arg(
            test::scratchServerFolder(), test::processDatabase());

        QTemporaryDir home;
        const QString passwordFile = home.filePath(u"pgpass"_s);
        const QByteArray previous = qgetenv("PGPASSFILE");
        qputenv("PGPASSFILE", passwordFile.toUtf8());
        {
            BuyerDatabase withoutFile;
            const OpenResult opened = withoutFile.open(RegisterLocation::server(connection));
            QVERIFY(!opened);
            QVERIFY2(opened.reason.contains(u"password"_s), qPrintable(opened.reason));
        }
        {
            QFile file(passwordFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // host:port:database:user:password; ":" and "\" in the password escaped with "\".
            file.write("*:*:*:kpxml_clerk:Pa\\:ss\\\\word\n");
            file.close();
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        {
            Clerk clerk(RegisterLocation::server(connection));
            clerk.save(u"甲公司"_s);
            QCOMPARE(clerk.failure, QString());
        }
        qputenv("PGPASSFILE", previous);
        QCOMPARE(fixture.dump(), QStringList{u"1|甲公司|T|B|D||"_s});
    }

    // Setting up: the table is made when missing; one that is there is left exactly as it was.
    void testCreateServerRegister()
    {
        RegisterFixture fixture; // made the table already
        QCOMPARE(fixture.exec(u"DROP TABLE CustomerInfo"_s), QString());
        createServerRegister(fixture.connectionString());
        QCOMPARE(fixture.dump(), QStringList());

        QCOMPARE(fixture.exec(u"INSERT INTO CustomerInfo (Gfmc) VALUES ('甲')"_s), QString());
        try {
            createServerRegister(fixture.connectionString());
            QFAIL("an existing table was not refused");
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(u"CustomerInfo"_s), qPrintable(error.message()));
        }
        QCOMPARE(fixture.dump(), QStringList{u"1|甲|<null>|<null>|<null>|<null>|<null>"_s});
    }

    // Copying a file register into an empty server register, and refusing a register with records.
    void testAppendAllIntoEmpty()
    {
        RegisterFixture fixture;
        BuyerDatabase database;
        QVERIFY(database.open(fixture.location()));
        const QList<BuyerRecord> records = {{{}, u"乙"_s, u"T1"_s, {}, {}, {}, {}},
                                            {{}, u"甲"_s, u"T2"_s, u"B"_s, u"D"_s, u"F"_s, u"S"_s}};
        QVERIFY(database.appendAllIntoEmpty(records));
        QCOMPARE(fixture.dump(), (QStringList{u"1|乙|T1||||"_s, u"2|甲|T2|B|D|F|S"_s}));
        QVERIFY(!database.appendAllIntoEmpty(records));
        QCOMPARE(fixture.dump().size(), 2);
    }
};

QTEST_GUILESS_MAIN(RegisterServerTest)
#include "register_server_test.moc"
