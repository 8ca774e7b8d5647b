// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "buyers/buyer_register.h"

#include "model/error.h"
#include "register_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>

using namespace kpxml;
using kpxml::test::RegisterFixture;

namespace {

// Started with this argument and a register file, the test program is another program that
// holds a write transaction on the register: it says "locked", then waits for the end of its
// standard input and rolls back.
constexpr char HoldLockArgument[] = "--hold-register-lock";

// Runs in the second process. Opening, BEGIN IMMEDIATE and the insert are chained, so "locked" is
// printed only when the write lock is really held; if one of them fails, nothing is printed and
// the waiting test fails instead of timing a lock that is not there. The result stays 1 unless the
// rollback also succeeds.
int holdRegisterLocked(const QString &path)
{
    const QString name = QStringLiteral("other program");
    // Becomes the exit code, which the test compares with 0.
    int result = 1;
    {
        // The inner block ends the life of the query and the connection object before
        // removeDatabase(), which Qt requires: removing a connection still in use gives a warning
        // and leaves such objects unusable.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(path);
        QSqlQuery query(other);
        if (other.open() && query.exec(QStringLiteral("BEGIN IMMEDIATE"))
            && query.exec(QStringLiteral("INSERT INTO CustomerInfo (Gfmc) VALUES ('丙')"))) {
            // std::endl also flushes. Output to a pipe is buffered, and without the flush the test
            // would wait for a line that never leaves this process.
            std::cout << "locked" << std::endl;
            std::string line;
            // The lines themselves do not matter. The loop blocks until the test closes its end of
            // the pipe, and that keeps the transaction open for as long as the test wants.
            while (std::getline(std::cin, line)) { }
            if (query.exec(QStringLiteral("ROLLBACK")))
                result = 0;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Leaves id empty because the store assigns it. The name sits on the record itself and the other
// five texts in its details, so tests that change a single value go through details.
BuyerRecord buyer(const QString &name, const QString &taxNumber = QStringLiteral("91110000X"))
{
    BuyerRecord record;
    record.name = name;
    record.details.taxNumber = taxNumber;
    record.details.bankAccount = QStringLiteral("工商银行 6222 0000");
    record.details.addressPhone = QStringLiteral("北京市海淀区 010-12345678");
    record.details.reviewer = QStringLiteral("李四");
    record.details.payee = QStringLiteral("王五");
    return record;
}

// The parameter is a copy, so a test can go on using the record it appended. Used on the expected
// side of comparisons, where the texts must be unchanged and only the id is new.
BuyerRecord withId(BuyerRecord record, const QString &id)
{
    record.id = id;
    return record;
}

} // namespace

// Checks BuyerRegister through its own calls and, where the stored form matters, through
// fixture().dump(), which does not pass through BuyerRegister. Each test function, and each data
// row of one, gets a new fixture and a new register from init(), so no case depends on another and
// numbering starts at 1. The lock test also starts this same executable a second time, which is
// why main() looks at its arguments before it runs any test.
class BuyerRegisterTest : public QObject
{
    Q_OBJECT

private slots:
    // Every case starts with an empty register, open.
    void init()
    {
        // Order matters: open() needs the location that the fixture provides.
        m_fixture = std::make_unique<RegisterFixture>();
        m_db = std::make_unique<BuyerRegister>();
        const OpenResult opened = m_db->open(m_fixture->location());
        // When this fails, Qt Test reports the reason and does not run the test function for which
        // init() was called.
        QVERIFY2(opened, qPrintable(opened.reason));
    }
    void cleanup()
    {
        // Lets go of the open register first, then of the fixture that supplied it.
        m_db.reset();
        m_fixture.reset();
    }

    // Fixes the answers for "nothing there": a default record, 0, false and an empty list, without
    // an exception. A delete that matches no row counts as done, and the register is still empty
    // after all calls.
    void testEmptyRegister()
    {
        QCOMPARE(db().buyerNames(), QStringList());
        QCOMPARE(db().findByName(QStringLiteral("甲公司")), BuyerRecord());
        QCOMPARE(db().countByName(QStringLiteral("甲公司")), 0);
        QVERIFY(!db().updateById(QStringLiteral("1"), buyer(QStringLiteral("甲公司"))));
        db().deleteByName(QStringLiteral("甲公司"));
        QCOMPARE(fixture().dump(), QStringList());
    }

    // Every text comes back exactly, including the full-width space that trimming keeps.
    void testAppendThenFind()
    {
        BuyerRecord record = buyer(QStringLiteral("\u3000北京某某科技有限公司"));
        record.id = QStringLiteral("999"); // ignored: the store numbers records itself
        db().append(record);
        QCOMPARE(db().findByName(record.name), withId(record, QStringLiteral("1")));
        QCOMPARE(db().buyerNames(), QStringList{record.name});
    }

    // Empty optional fields are stored as empty text, not NULL, and read back empty.
    void testEmptyFieldsStoredAsEmptyText()
    {
        BuyerRecord record;
        record.name = QStringLiteral("甲");
        db().append(record);
        // Seven columns joined by "|": the number, the name and five empty texts.
        QCOMPARE(fixture().dump(), QStringList{QStringLiteral("1|甲|||||")});
        QCOMPARE(db().findByName(QStringLiteral("甲")), withId(record, QStringLiteral("1")));
    }

    // Values put there by another program: NULL reads as empty text, blanks are kept.
    void testForeignValuesReadAsStored()
    {
        // Writes the row without BuyerRegister, as a foreign program would, and gives values for
        // two columns only. The texts are compared later with their blanks, so trimming on reading
        // would show up.
        QCOMPARE(
            fixture().exec(QStringLiteral("INSERT INTO CustomerInfo (Gfmc, Gfsh) VALUES (?, ?)"),
                           {QStringLiteral(" 乙 "), QStringLiteral("tax ")}),
            QString());
        QCOMPARE(db().buyerNames(), QStringList{QStringLiteral(" 乙 ")});
        BuyerRecord expected;
        expected.id = QStringLiteral("1");
        expected.name = QStringLiteral(" 乙 ");
        expected.details.taxNumber = QStringLiteral("tax ");
        QCOMPARE(db().findByName(QStringLiteral(" 乙 ")), expected);
        QCOMPARE(db().findByName(QStringLiteral("乙")), BuyerRecord());
    }

    // The data for testHostileNames(), which runs once per row with a register of its own. The
    // names carry quotes, statement text, wildcards, placeholders and a character outside the BMP,
    // which are harmless as bound values but not inside a statement.
    void testHostileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << QStringLiteral("O'Brien's 贸易");
        QTest::newRow("injection") << QStringLiteral("'; DROP TABLE CustomerInfo; --");
        QTest::newRow("double quotes") << QStringLiteral("\"甲\" \"\"");
        // As a LIKE pattern "%_" means at least one character, so 保留 would match too: the count
        // would be 2, and the delete would empty the register.
        QTest::newRow("like wildcards") << QStringLiteral("%_");
        QTest::newRow("backslash and question mark") << QStringLiteral("a\\b ? :x @y");
        QTest::newRow("not in the BMP") << QStringLiteral("𠀀公司");
    }

    // A name reaches the store as a bound value: stored, found, counted and deleted like any other,
    // and it never matches another name.
    void testHostileNames()
    {
        QFETCH(QString, name);
        // Added first on purpose. A search that matched both would give this record, with ID 1,
        // and the comparison with ID 2 would fail.
        db().append(buyer(QStringLiteral("保留")));
        db().append(buyer(name, QStringLiteral("T2")));

        QCOMPARE(db().buyerNames(), (QStringList{QStringLiteral("保留"), name}));
        QCOMPARE(db().findByName(name),
                 withId(buyer(name, QStringLiteral("T2")), QStringLiteral("2")));
        QCOMPARE(db().countByName(name), 1);
        // The new tax number T3 is read back by name, which shows that the name also survives
        // being written by an update.
        QVERIFY(db().updateById(QStringLiteral("2"), buyer(name, QStringLiteral("T3"))));
        QCOMPARE(db().findByName(name).details.taxNumber, QStringLiteral("T3"));
        db().deleteByName(name);
        QCOMPARE(db().buyerNames(), QStringList{QStringLiteral("保留")});
    }

    // Names are not unique: find takes the first added, count and delete take them all.
    void testTwoRecordsOfOneName()
    {
        db().append(buyer(QStringLiteral("甲"), QStringLiteral("first")));
        db().append(buyer(QStringLiteral("乙")));
        db().append(buyer(QStringLiteral("甲"), QStringLiteral("second")));

        QCOMPARE(db().buyerNames(),
                 (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("甲")}));
        // Record 3 has the same name, so both the id and the tax number are checked to pin the
        // answer to the first one added.
        const BuyerRecord found = db().findByName(QStringLiteral("甲"));
        QCOMPARE(found.id, QStringLiteral("1"));
        QCOMPARE(found.details.taxNumber, QStringLiteral("first"));
        QCOMPARE(db().countByName(QStringLiteral("甲")), 2);
        // Equality is exact: letter case and blanks make another name.
        db().append(buyer(QStringLiteral("Abc")));
        QCOMPARE(db().countByName(QStringLiteral("abc")), 0);
        QCOMPARE(db().countByName(QStringLiteral("Abc ")), 0);

        db().deleteByName(QStringLiteral("甲"));
        QCOMPARE(db().buyerNames(), (QStringList{QStringLiteral("乙"), QStringLiteral("Abc")}));
    }

    // Two things could go wrong in an update: touching the other record, or keeping old texts. 乙
    // must read back whole, and 丙 must have only its name and T9, with the four texts that were
    // not set now empty, since nothing is merged from the old record.
    void testUpdateChangesOnlyThatRecord()
    {
        db().append(buyer(QStringLiteral("甲")));
        db().append(buyer(QStringLiteral("乙")));
        BuyerRecord changed;
        changed.name = QStringLiteral("丙");
        changed.details.taxNumber = QStringLiteral("T9");
        QVERIFY(db().updateById(QStringLiteral("1"), changed));
        QCOMPARE(db().findByName(QStringLiteral("丙")), withId(changed, QStringLiteral("1")));
        QCOMPARE(db().findByName(QStringLiteral("乙")),
                 withId(buyer(QStringLiteral("乙")), QStringLiteral("2")));
        QCOMPARE(db().buyerNames(), (QStringList{QStringLiteral("丙"), QStringLiteral("乙")}));
    }

    // The ids for testUpdateOfNoRecord(), where record 1 has been deleted and record 2 exists. "7"
    // is a well formed number that was not reached yet, while the others test how the text of an
    // id is read.
    void testUpdateOfNoRecord_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("deleted meanwhile") << QStringLiteral("1");
        QTest::newRow("never given out") << QStringLiteral("7");
        // Must not be taken for 2, its leading number, nor become part of the condition, where it
        // would match all rows.
        QTest::newRow("not a number") << QStringLiteral("2 OR 1=1");
        // Too large for a signed 64-bit number, which ends at 9223372036854775807. It must count
        // as naming no record and must not wrap round or be capped to some other id.
        QTest::newRow("beyond 64 bits") << QStringLiteral("99999999999999999999");
    }

    void testUpdateOfNoRecord()
    {
        QFETCH(QString, id);
        db().append(buyer(QStringLiteral("甲")));
        db().deleteByName(QStringLiteral("甲"));
        db().append(buyer(QStringLiteral("乙")));
        // Taken after the preparation, so the later comparison covers just the update.
        const QStringList before = fixture().dump();
        QVERIFY(!db().updateById(id, buyer(QStringLiteral("丙"))));
        QCOMPARE(fixture().dump(), before);
    }

    // The order of adding, kept across deletes; an ID is never handed out twice, so a
    // remembered ID cannot come to name another buyer.
    void testOrderAndIdsAcrossDeletes()
    {
        for (const char16_t *name : {u"丙", u"甲", u"乙"})
            db().append(buyer(QString::fromUtf16(name)));
        db().deleteByName(QStringLiteral("乙"));
        db().append(buyer(QStringLiteral("丁")));
        QCOMPARE(db().buyerNames(),
                 (QStringList{QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("丁")}));
        // IDs 1 to 3 went to the first three names and 3 was freed by the delete. Getting 4 here
        // shows that a freed number is not used again, even when it was the highest.
        QCOMPARE(db().findByName(QStringLiteral("丁")).id, QStringLiteral("4"));

        for (const char16_t *name : {u"丙", u"甲", u"丁"})
            db().deleteByName(QString::fromUtf16(name));
        db().append(buyer(QStringLiteral("戊")));
        // Even with all rows gone the next number is 5, not 1.
        QCOMPARE(db().findByName(QStringLiteral("戊")).id, QStringLiteral("5"));
        // 4 belonged to 丁, which has been deleted. An update through that remembered id must find
        // nothing and not end up on 戊.
        QVERIFY(!db().updateById(QStringLiteral("4"), buyer(QStringLiteral("己"))));
    }

    // Each row pairs a refused kind of statement with the number of the call that uses it: 0
    // appends, 1 updates, and any other number deletes.
    void testStoreFailureThrowsAndChangesNothing_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<int>("operation");
        QTest::newRow("append") << QStringLiteral("INSERT") << 0;
        QTest::newRow("update") << QStringLiteral("UPDATE") << 1;
        QTest::newRow("delete") << QStringLiteral("DELETE") << 2;
    }

    // A failing statement raises the store's own text and leaves every record as it was.
    void testStoreFailureThrowsAndChangesNothing()
    {
        QFETCH(QString, refused);
        QFETCH(int, operation);
        db().append(buyer(QStringLiteral("甲")));
        // Must follow the append above: in the row that refuses INSERT, that append would fail as
        // well. The snapshot comes next, so it holds the one record 甲.
        fixture().refuse(refused);
        const QStringList before = fixture().dump();
        try {
            if (operation == 0)
                db().append(buyer(QStringLiteral("乙")));
            else if (operation == 1)
                (void)db().updateById(QStringLiteral("1"),
                                      buyer(QStringLiteral("乙"))); // throws
            else
                db().deleteByName(QStringLiteral("甲"));
            QFAIL("no error raised");
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(QStringLiteral("refused by test")),
                     qPrintable(error.message()));
        }
        // The refused call must have left no partial effect, neither a row for 乙 nor a changed or
        // missing 甲.
        QCOMPARE(fixture().dump(), before);
    }

    void testLockedRegister_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("save") << 0;
        QTest::newRow("modify") << 1;
        QTest::newRow("delete") << 2;
    }

    // Another program holds a write transaction on the register file: a change waits as long as
    // the register's lockWait, then ends with the lock message, and no record has changed. Once
    // the other program has let go the same change goes through.
    void testLockedRegister()
    {
        // On a server there is no register file that a second process could lock, so the row is
        // skipped before anything is prepared.
        if (fixture().onServer())
            QSKIP("a register file locked by another program; the server test has its locks");
        QFETCH(int, operation);
        db().append(buyer(QStringLiteral("甲")));
        const QStringList before = fixture().dump();
        RegisterLocation location = fixture().location();
        location.lockWait = std::chrono::seconds(1);
        // A second register object on the same place, because the shorter wait has to be in the
        // location when it is opened. db() keeps the one opened by init().
        BuyerRegister waiting;
        QVERIFY(waiting.open(location));
        // The same change is tried twice. Under the lock it throws out of the lambda before its
        // result is looked at; after the lock is gone the result must be true.
        const auto change = [&] {
            if (operation == 0)
                QVERIFY(waiting.appendIfNew(buyer(QStringLiteral("乙"))));
            else if (operation == 1)
                QVERIFY(waiting.updateById(QStringLiteral("1"), buyer(QStringLiteral("乙"))));
            else
                waiting.deleteByName(QStringLiteral("甲"));
        };

        // This test program itself, started again as the other program.
        QProcess other;
        // The two arguments, together with the program's own name, make the three that main()
        // looks for.
        other.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(HoldLockArgument), fixture().path()});
        // Waits for the child to report the lock. Without this the change could run before the
        // child has its transaction and would then succeed.
        QVERIFY(other.waitForReadyRead(30000));
        QCOMPARE(other.readLine().trimmed(), QByteArray("locked"));

        QElapsedTimer waited;
        waited.start();
        try {
            change();
            QFAIL("no error raised");
        } catch (const Error &error) {
            // The whole text is compared: the message for the user, then "\r" and the store's own
            // words.
            QCOMPARE(error.message(),
                     QStringLiteral("购方信息库正被其他开票员或程序占用（已锁定），等候超时，"
                                    "本次操作没有执行。请稍后再试。\rdatabase is locked"));
        }
        // With lockWait at one second, less than 1000 ms would mean that the change gave up early.
        QVERIFY2(waited.elapsed() >= 1000, qPrintable(QString::number(waited.elapsed())));
        // Closing the pipe ends the child's input loop. Its exit code 0 then confirms the
        // rollback, and only after that is the lock surely free for the second attempt.
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), 0);
        QCOMPARE(fixture().dump(), before);

        change();
        QVERIFY(fixture().dump() != before);
    }

    // The table vanishing under an open register makes every read fail with the store's text.
    void testReadFailureThrows()
    {
        QCOMPARE(fixture().exec(QStringLiteral("DROP TABLE CustomerInfo")), QString());
        QVERIFY_THROWS_EXCEPTION(Error, db().buyerNames());
        QVERIFY_THROWS_EXCEPTION(Error, db().findByName(QStringLiteral("甲")));
        QVERIFY_THROWS_EXCEPTION(Error, db().countByName(QStringLiteral("甲")));
        // The exception itself has been checked above, so this call only serves to read the
        // message.
        try {
            db().buyerNames();
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(QStringLiteral("CustomerInfo"), Qt::CaseInsensitive),
                     qPrintable(error.message()));
        }
    }

    // An object that was never opened reports so through isOpen(), and its calls raise Error
    // instead of answering with an empty list or dropping the record.
    void testUnopenedRegisterThrows()
    {
        BuyerRegister unopened;
        QVERIFY(!unopened.isOpen());
        QVERIFY_THROWS_EXCEPTION(Error, unopened.buyerNames());
        QVERIFY_THROWS_EXCEPTION(Error, unopened.append(buyer(QStringLiteral("甲"))));
    }

private:
    RegisterFixture &fixture() { return *m_fixture; }
    BuyerRegister &db() { return *m_db; }

    std::unique_ptr<RegisterFixture> m_fixture;
    std::unique_ptr<BuyerRegister> m_db;
};

// Written out instead of using a Qt Test main macro, because the same executable plays two parts.
// With the lock argument and a path it becomes the other program and leaves without running tests,
// which also keeps Qt Test from seeing an option it does not know. In all other cases it runs the
// test class.
int main(int argc, char *argv[])
{
    // Needed in both parts: Qt loads its SQL drivers through the application's library paths, and
    // the lock test asks it for the path of this executable.
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1StringView(HoldLockArgument))
        return holdRegisterLocked(arguments[2]);
    // Qt's own main macros do this as well; it tells Qt Test where the source lies, for finding
    // test data.
    QTEST_SET_MAIN_SOURCE_PATH
    BuyerRegisterTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "buyer_register_test.moc"
