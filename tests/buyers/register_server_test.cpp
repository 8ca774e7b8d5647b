// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What only a register on a server has: clerks working at the same moment, connections that
// break, logins that are refused, and setting the table up. Runs against the test server.
#include "buyers/buyer_commands.h"
#include "buyers/buyer_register.h"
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
using kpxml::test::FakeBuyerView;
using kpxml::test::RecordingMessenger;
using kpxml::test::RegisterFixture;

namespace {

const QString ConnectionMessage =
    QStringLiteral("数据库服务器连接出现问题！\r\n\r\n请联系管理员检查解决！");

// A clerk: a register connection of its own, a window and the messages shown to the clerk.
struct Clerk
{
    BuyerRegister database;
    FakeBuyerView view;
    RecordingMessenger messenger;
    BuyerEditor editor{view, database, messenger};
    QString failure; // the store's error that ended a command
    QString details; // its technical text

    explicit Clerk(const RegisterLocation &location)
    {
        if (const OpenResult opened = database.open(location); !opened)
            qFatal("register did not open: %s", qPrintable(opened.reason));
        view.details.taxNumber = QStringLiteral("T");
        view.details.bankAccount = QStringLiteral("B");
        view.details.addressPhone = QStringLiteral("D");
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
    const QString name = QStringLiteral("table_holder");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(test::scratchServerFolder());
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("postgres"));
        const bool opened = db.open();
        QSqlQuery query(db);
        if (!opened || !query.exec(QStringLiteral("BEGIN"))
            || !query.exec(QStringLiteral("LOCK TABLE CustomerInfo IN ACCESS EXCLUSIVE MODE"))) {
            failure = QStringLiteral("could not lock: ") + db.lastError().text()
                + query.lastError().text();
        } else {
            locked.release();
            failure = whileLocked(db);
            query.exec(QStringLiteral("ROLLBACK"));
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
            watch.exec(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted"));
            seen = watch.next() && watch.value(0).toInt() >= waiting;
            if (!seen)
                QThread::msleep(10);
        }
        if (!seen)
            return QStringLiteral("the clerks never waited for the lock");
        if (endThem)
            watch.exec(
                QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_locks WHERE NOT granted"));
        return QString();
    });
}

// The table held until `release` is released (a minute at most).
QString holdTableUntil(const QString &database, QSemaphore &release, QSemaphore &locked)
{
    return holdTable(database, locked, [&](QSqlDatabase &) {
        return release.tryAcquire(1, 60000) ? QString() : QStringLiteral("never released");
    });
}

// Another session that waits (a minute at most) until a session of kpxml's register is in the
// state `condition` names (a test on pg_stat_activity), then ends it as a server restart would.
QString endRegisterSessionOnce(const QString &condition)
{
    const QString name = QStringLiteral("session_ender");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(test::scratchServerFolder());
        db.setDatabaseName(test::processDatabase());
        db.setUserName(QStringLiteral("postgres"));
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery query(db);
            const QString ended =
                QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                               "WHERE application_name = 'kpxml' AND datname = "
                               "current_database() AND ")
                + condition;
            bool done = false;
            for (int attempt = 0; attempt < 6000 && !done; ++attempt) {
                done = query.exec(ended) && query.next();
                if (!done)
                    QThread::msleep(10);
            }
            if (!done)
                failure = QStringLiteral("no session of the register came to ") + condition;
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
             QStringLiteral("ALTER TABLE CustomerInfo RENAME TO customer_rows"),
             QStringLiteral("CREATE TABLE read_trap (armed boolean NOT NULL)"),
             QStringLiteral("INSERT INTO read_trap VALUES (false)"),
             QStringLiteral("CREATE FUNCTION arm_read_trap() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN UPDATE read_trap SET armed = true; RETURN NULL; END $$"),
             QStringLiteral("CREATE TRIGGER arm AFTER INSERT OR DELETE ON customer_rows "
                            "FOR EACH STATEMENT EXECUTE FUNCTION arm_read_trap()"),
             QStringLiteral(
                 "CREATE FUNCTION slow_read() RETURNS boolean LANGUAGE plpgsql VOLATILE AS "
                 "$$ BEGIN IF (SELECT armed FROM read_trap) THEN PERFORM pg_sleep(30); END IF; "
                 "RETURN true; END $$"),
             QStringLiteral(
                 "CREATE VIEW CustomerInfo AS SELECT * FROM customer_rows WHERE slow_read()"),
         })
        QCOMPARE(fixture.exec(statement), QString());
}

void restoreReads(RegisterFixture &fixture)
{
    for (const QString &statement : {
             QStringLiteral("DROP VIEW CustomerInfo"),
             QStringLiteral("DROP FUNCTION slow_read"),
             QStringLiteral("DROP TRIGGER arm ON customer_rows"),
             QStringLiteral("DROP FUNCTION arm_read_trap"),
             QStringLiteral("DROP TABLE read_trap"),
             QStringLiteral("ALTER TABLE customer_rows RENAME TO CustomerInfo"),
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
    QCOMPARE(fixture.exec(QStringLiteral(
                 "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                 "WHERE application_name = 'kpxml' AND datname = current_database()")),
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
            clerk.save(QStringLiteral("丙公司"));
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
        QCOMPARE(fixture.dump(), QStringList{QStringLiteral("1|丙公司|T|B|D||")});
        shown.sort();
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("保存成功！"),
                              QStringLiteral("数据库中已存在“丙公司”！")}));
    }

    // A connection that broke between two commands is opened again by the next command, which
    // then runs as usual.
    void testConnectionLostBetweenCommands()
    {
        RegisterFixture fixture;
        Clerk clerk(fixture.location());
        clerk.save(QStringLiteral("甲公司"));
        endRegisterSessions(fixture);
        clerk.save(QStringLiteral("乙公司"));
        QCOMPARE(clerk.failure, QString());
        QCOMPARE(clerk.messenger.texts(),
                 (QStringList{QStringLiteral("保存成功！"), QStringLiteral("保存成功！")}));
        QCOMPARE(clerk.view.names,
                 (QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司")}));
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
            clerk.save(QStringLiteral("甲公司"));
        }
        QCOMPARE(holding, QString());
        QVERIFY2(clerk.failure.contains(QStringLiteral("terminat"), Qt::CaseInsensitive),
                 qPrintable(clerk.failure));
        QCOMPARE(clerk.messenger.texts(), QStringList());
        QCOMPARE(fixture.dump(), QStringList());

        clerk.failure.clear();
        clerk.save(QStringLiteral("甲公司"));
        QCOMPARE(clerk.failure, QString());
        QCOMPARE(clerk.messenger.texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(fixture.dump().size(), 1);
    }

    // A clerk modifies or deletes a buyer that another clerk deleted meanwhile: nothing happens.
    void testRecordDeletedByAnotherClerk()
    {
        RegisterFixture fixture;
        Clerk clerk(fixture.location());
        clerk.save(QStringLiteral("甲公司"));
        clerk.view.name = QStringLiteral("甲公司");
        clerk.editor.pickBuyer();
        QCOMPARE(clerk.editor.pickedId(), QStringLiteral("1"));
        QCOMPARE(fixture.exec(QStringLiteral("DELETE FROM CustomerInfo")), QString());
        clerk.messenger.shown.clear();
        clerk.view.name = QStringLiteral("甲公司 新");
        clerk.editor.modifyPickedBuyer();
        clerk.view.name = QStringLiteral("甲公司");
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
            << true << QStringLiteral("box 发票信息保存 none ok: 保存成功！")
            << QStringLiteral("box 发票信息保存 warning ok: “丙公司”已保存，只是购方名称列表没有"
                              "刷新：列表中已先加上这个名称，下次操作购方信息时会再刷新。")
            << QStringList{QStringLiteral("甲公司"), QStringLiteral("丁公司"),
                           QStringLiteral("丙公司")}
            << QStringList{QStringLiteral("1|甲公司|T|B|D||"), QStringLiteral("2|丁公司|T|B|D||"),
                           QStringLiteral("3|丙公司|T|B|D||")};
        QTest::newRow("delete")
            << false << QStringLiteral("box 发票信息删除 none ok: 删除成功！")
            << QStringLiteral("box 发票信息删除 warning ok: “甲公司”已删除，只是购方名称列表"
                              "没有刷新：列表中已先去掉这个名称，下次操作购方信息时会再刷新。")
            << QStringList{QStringLiteral("丁公司")}
            << QStringList{QStringLiteral("2|丁公司|T|B|D||")};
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
        clerk.save(QStringLiteral("甲公司"));
        clerk.save(QStringLiteral("丁公司"));
        clerk.messenger.shown.clear();
        slowReadsAfterChange(fixture);
        QString ending;
        {
            Beside ender(
                [&] { ending = endRegisterSessionOnce(QStringLiteral("wait_event = 'PgSleep'")); });
            if (save) {
                clerk.save(QStringLiteral("丙公司"));
            } else {
                clerk.view.name = QStringLiteral("甲公司");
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
        QVERIFY2(lines[1].contains(QStringLiteral("terminating connection")), qPrintable(lines[1]));
        QCOMPARE(clerk.view.names, listShown);
        QCOMPARE(fixture.dump(), stored);

        // The next command reloads the list; another clerk's record shows up in it.
        QCOMPARE(fixture.exec(QStringLiteral("INSERT INTO CustomerInfo (Gfmc) VALUES ('乙公司')")),
                 QString());
        clerk.view.name = QStringLiteral("乙公司");
        clerk.editor.pickBuyer();
        QCOMPARE(clerk.view.names, listShown << QStringLiteral("乙公司"));
    }

    void testFailureMessages_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("storeText"); // a part of the server's own words
        QTest::newRow("server down") << Fault::ServerDown
                                     << QStringLiteral("无法连接购方信息库服务器，本次操作没有执行"
                                                       "。请检查网络连接，或请管理员检查服务器。")
                                     << QStringLiteral("not currently accepting connections");
        QTest::newRow("connection killed")
            << Fault::ConnectionKilled
            << QStringLiteral("与购方信息库服务器的连接中断，本次操作没有保存。请再操作一次。")
            << QStringLiteral("terminating connection due to administrator command");
        QTest::newRow("table missing")
            << Fault::TableMissing
            << QStringLiteral("购方信息库中没有购方信息表（CustomerInfo），本次操作没有执行。"
                              "请管理员用 kpxml-cli init-db 建表。")
            << QStringLiteral("relation \"customerinfo\" does not exist");
        QTest::newRow("lock held")
            << Fault::LockHeld
            << QStringLiteral(
                   "购方信息库正被其他开票员或程序占用（已锁定），等候超时，本次操作没有执行。"
                   "请稍后再试。")
            << QStringLiteral("canceling statement due to lock timeout");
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
        const QString allowConnections = QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2");
        QString holding;
        QElapsedTimer waited;
        {
            QSemaphore locked;
            QSemaphore release;
            std::unique_ptr<Beside> holder;
            switch (fault) {
            case Fault::ServerDown:
                QCOMPARE(test::runOnScratchServer(
                             QStringLiteral("postgres"),
                             {allowConnections.arg(database, QStringLiteral("false"))}),
                         QString());
                endRegisterSessions(fixture);
                break;
            case Fault::ConnectionKilled:
                holder = std::make_unique<Beside>(
                    [&] { holding = holdTableUntilWaiting(database, 1, true, locked); });
                locked.acquire();
                break;
            case Fault::TableMissing:
                QCOMPARE(fixture.exec(QStringLiteral("DROP TABLE CustomerInfo")), QString());
                break;
            case Fault::LockHeld:
                holder = std::make_unique<Beside>(
                    [&] { holding = holdTableUntil(database, release, locked); });
                locked.acquire();
                break;
            }
            waited.start();
            clerk.save(QStringLiteral("甲公司"));
            release.release();
        }
        const qint64 waitedMs = waited.elapsed();
        switch (fault) {
        case Fault::ServerDown:
            QCOMPARE(
                test::runOnScratchServer(QStringLiteral("postgres"),
                                         {allowConnections.arg(database, QStringLiteral("true"))}),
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
             {QStringLiteral("\t"), QStringLiteral("\n"), QStringLiteral("LINE"),
              QStringLiteral("qpsqlpstmt"), QStringLiteral("()"), QStringLiteral("QPSQL")})
            QVERIFY2(!lines[1].contains(noise), qPrintable(lines[1]));
        QVERIFY(clerk.details.contains(storeText));
        if (fault == Fault::LockHeld)
            QVERIFY2(waitedMs >= 1000, qPrintable(QString::number(waitedMs)));
        QCOMPARE(fixture.dump(), QStringList());

        clerk.failure.clear();
        clerk.save(QStringLiteral("甲公司"));
        QCOMPARE(clerk.failure, QString());
        QCOMPARE(clerk.messenger.texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(fixture.dump(), QStringList{QStringLiteral("1|甲公司|T|B|D||")});
    }

    void testStartupFailures_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("reason"); // a part of the store's own text
        const QString folder = test::scratchServerFolder();
        QTest::newRow("server down")
            << QStringLiteral("host=%1/absent dbname=x connect_timeout=2").arg(folder)
            << QStringLiteral("No such file");
        QTest::newRow("login refused") << QStringLiteral("host=%1 dbname=%2 user=nobody_here")
                                              .arg(folder, test::processDatabase())
                                       << QStringLiteral("nobody_here");
        QTest::newRow("no CustomerInfo table")
            << test::scratchConnection(QStringLiteral("postgres"))
            << QStringLiteral("customerinfo");
        QTest::newRow("no such database")
            << test::scratchConnection(QStringLiteral("absent_db")) << QStringLiteral("absent_db");
        QTest::newRow("not a connection string")
            << QStringLiteral("host='unterminated") << QStringLiteral("quoted");
        QTest::newRow("URI, down") << QStringLiteral("postgresql:///x?host=%1/absent").arg(folder)
                                   << QStringLiteral("absent");
    }

    // Start-up that cannot reach the register: the same message as for a missing file, and the
    // store's own reason for the administrator.
    void testStartupFailures()
    {
        QFETCH(QString, connection);
        QFETCH(QString, reason);
        RegisterFixture fixture; // a register does exist, in another database than asked for
        BuyerRegister database;
        RecordingMessenger messenger;
        const OpenResult opened =
            openRegisterAtStartup(database, RegisterLocation::server(connection), messenger);
        QVERIFY(!opened);
        QCOMPARE(messenger.shown.size(), 1);
        QCOMPARE(messenger.shown[0].kind, RecordingMessenger::Kind::Plain);
        QCOMPARE(messenger.shown[0].text, ConnectionMessage);
        QVERIFY2(opened.reason.contains(reason, Qt::CaseInsensitive), qPrintable(opened.reason));
        QVERIFY(!database.isOpen());
    }

    // A clerk's role logs in with the password from libpq's password file; the connection
    // string and the settings never hold it.
    void testPasswordFromPasswordFile()
    {
        RegisterFixture fixture;
        QCOMPARE(fixture.exec(QStringLiteral("DO $$ BEGIN CREATE ROLE kpxml_clerk LOGIN; "
                                             "EXCEPTION WHEN duplicate_object THEN NULL; END $$")),
                 QString());
        QCOMPARE(fixture.exec(QStringLiteral("ALTER ROLE kpxml_clerk PASSWORD 'Pa:ss\\word'")),
                 QString());
        QCOMPARE(fixture.exec(QStringLiteral(
                     "GRANT SELECT, INSERT, UPDATE, DELETE ON CustomerInfo TO kpxml_clerk")),
                 QString());
        const QString connection = QStringLiteral("host=%1 dbname=%2 user=kpxml_clerk")
                                       .arg(test::scratchServerFolder(), test::processDatabase());

        QTemporaryDir home;
        const QString passwordFile = home.filePath(QStringLiteral("pgpass"));
        const QByteArray previous = qgetenv("PGPASSFILE");
        qputenv("PGPASSFILE", passwordFile.toUtf8());
        {
            BuyerRegister withoutFile;
            const OpenResult opened = withoutFile.open(RegisterLocation::server(connection));
            QVERIFY(!opened);
            QVERIFY2(opened.reason.contains(QStringLiteral("password")), qPrintable(opened.reason));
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
            clerk.save(QStringLiteral("甲公司"));
            QCOMPARE(clerk.failure, QString());
        }
        qputenv("PGPASSFILE", previous);
        QCOMPARE(fixture.dump(), QStringList{QStringLiteral("1|甲公司|T|B|D||")});
    }

    // Setting up: the table is made when missing; one that is there is left exactly as it was.
    void testCreateServerRegister()
    {
        RegisterFixture fixture; // made the table already
        QCOMPARE(fixture.exec(QStringLiteral("DROP TABLE CustomerInfo")), QString());
        createServerRegister(fixture.connectionString());
        QCOMPARE(fixture.dump(), QStringList());

        QCOMPARE(fixture.exec(QStringLiteral("INSERT INTO CustomerInfo (Gfmc) VALUES ('甲')")),
                 QString());
        try {
            createServerRegister(fixture.connectionString());
            QFAIL("an existing table was not refused");
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(QStringLiteral("CustomerInfo")),
                     qPrintable(error.message()));
        }
        QCOMPARE(fixture.dump(),
                 QStringList{QStringLiteral("1|甲|<null>|<null>|<null>|<null>|<null>")});
    }

    // Copying a file register into an empty server register, and refusing a register with records.
    void testAppendAllIntoEmpty()
    {
        RegisterFixture fixture;
        BuyerRegister database;
        QVERIFY(database.open(fixture.location()));
        const QList<BuyerRecord> records = {
            {{}, QStringLiteral("乙"), QStringLiteral("T1"), {}, {}, {}, {}},
            {{},
             QStringLiteral("甲"),
             QStringLiteral("T2"),
             QStringLiteral("B"),
             QStringLiteral("D"),
             QStringLiteral("F"),
             QStringLiteral("S")}};
        QVERIFY(database.appendAllIntoEmpty(records));
        QCOMPARE(fixture.dump(),
                 (QStringList{QStringLiteral("1|乙|T1||||"), QStringLiteral("2|甲|T2|B|D|F|S")}));
        QVERIFY(!database.appendAllIntoEmpty(records));
        QCOMPARE(fixture.dump().size(), 2);
    }
};

QTEST_GUILESS_MAIN(RegisterServerTest)
#include "register_server_test.moc"
