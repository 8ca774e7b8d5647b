// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "buyers/buyer_database.h"

#include "model/error.h"
#include "register_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <chrono>
#include <memory>

using namespace kpxml;
using kpxml::test::RegisterFixture;

namespace {

// Fills six texts and leaves ID empty, since the store gives the number. Cases that must tell
// records of one name apart, or see a changed value, pass their own taxNumber, such as "first" and
// "second".
TBuyerRecord buyer(const QString &name, const QString &taxNumber = QStringLiteral("91110000X"))
{
    TBuyerRecord record;
    record.Gfmc = name;
    record.Gfsh = taxNumber;
    record.Gfyhzh = QStringLiteral("工商银行 6222 0000");
    record.Gfdzdh = QStringLiteral("北京市海淀区 010-12345678");
    record.Fhr = QStringLiteral("李四");
    record.Skr = QStringLiteral("王五");
    return record;
}

// Works on a copy, so the caller's record stays as it was. It turns the record that was appended
// into the one that must be read back: the same texts plus the ID the store is expected to have
// given.
TBuyerRecord withId(TBuyerRecord record, const QString &id)
{
    record.ID = id;
    return record;
}

} // namespace

// Exercises TBuyerDatabase on a register supplied by RegisterFixture. Cases write and read through
// db(), and several also look at the stored rows with fixture().dump(), so that a wrong write
// cannot hide behind an equally wrong read. Qt Test runs init() and cleanup() around each test
// function and each of its data rows. That is why cases can name IDs outright: in a new register
// the first record appended is 1, the next 2.
class BuyerDatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    // Every case starts with an empty register, open.
    void init()
    {
        // The fixture has to exist first, because OpenDatabase() takes its location.
        m_fixture = std::make_unique<RegisterFixture>();
        m_db = std::make_unique<TBuyerDatabase>();
        const OpenResult opened = m_db->OpenDatabase(m_fixture->location());
        // A failed open is reported with its reason, and Qt Test then leaves out the test
        // function, so no case goes on with a register that is not open.
        QVERIFY2(opened, qPrintable(opened.reason));
    }
    void cleanup()
    {
        // The register object goes before the fixture whose location it was opened on.
        m_db.reset();
        m_fixture.reset();
    }

    // Finding nothing is not an error: the search gives a default record, the count 0 and the
    // update false. Deleting a name that is not there passes quietly too, and the dump at the end
    // shows that neither change left a row behind.
    void testEmptyRegister()
    {
        QCOMPARE(db().ListBuyerNames(), QStringList());
        QCOMPARE(db().FindBuyerByName(QStringLiteral("甲公司")), TBuyerRecord());
        QCOMPARE(db().CountBuyersByName(QStringLiteral("甲公司")), 0);
        QVERIFY(!db().UpdateBuyerById(QStringLiteral("1"), buyer(QStringLiteral("甲公司"))));
        db().DeleteBuyersByName(QStringLiteral("甲公司"));
        QCOMPARE(fixture().dump(), QStringList());
    }

    // Every text comes back exactly, including the full-width space that trimming keeps.
    void testAppendThenFind()
    {
        TBuyerRecord record = buyer(QStringLiteral("\u3000北京某某科技有限公司"));
        record.ID = QStringLiteral("999"); // ignored: the store numbers records itself
        db().AppendBuyer(record);
        QCOMPARE(db().FindBuyerByName(record.Gfmc), withId(record, QStringLiteral("1")));
        QCOMPARE(db().ListBuyerNames(), QStringList{record.Gfmc});
    }

    // Empty optional fields are stored as empty text, not NULL, and read back empty.
    void testEmptyFieldsStoredAsEmptyText()
    {
        TBuyerRecord record;
        record.Gfmc = QStringLiteral("甲");
        db().AppendBuyer(record);
        // The dump has one string per row with "|" between the columns: ID 1, the name, then five
        // empty texts, which is why five bars follow the name.
        QCOMPARE(fixture().dump(), QStringList{QStringLiteral("1|甲|||||")});
        QCOMPARE(db().FindBuyerByName(QStringLiteral("甲")), withId(record, QStringLiteral("1")));
    }

    // Values put there by another program: NULL reads as empty text, blanks are kept.
    void testForeignValuesReadAsStored()
    {
        // The row is inserted past TBuyerDatabase and names two columns only, so the rest get no
        // value from it. An empty result means that the statement went through; with anything else
        // the case ends here.
        QCOMPARE(
            fixture().exec(QStringLiteral("INSERT INTO CustomerInfo (Gfmc, Gfsh) VALUES (?, ?)"),
                           {QStringLiteral(" 乙 "), QStringLiteral("tax ")}),
            QString());
        QCOMPARE(db().ListBuyerNames(), QStringList{QStringLiteral(" 乙 ")});
        TBuyerRecord expected;
        expected.ID = QStringLiteral("1");
        expected.Gfmc = QStringLiteral(" 乙 ");
        expected.Gfsh = QStringLiteral("tax ");
        QCOMPARE(db().FindBuyerByName(QStringLiteral(" 乙 ")), expected);
        // Searching does not trim either side: the stored name has a blank at both ends, so the
        // bare one finds nothing.
        QCOMPARE(db().FindBuyerByName(QStringLiteral("乙")), TBuyerRecord());
    }

    // Each name would do harm if it were pasted into a statement or used as a pattern. "%_" would
    // do it quietly: as a LIKE pattern it matches any text of one character or more, so it would
    // also match the neighbour 保留 and the count would be 2 instead of 1.
    void testHostileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << QStringLiteral("O'Brien's 贸易");
        QTest::newRow("injection") << QStringLiteral("'; DROP TABLE CustomerInfo; --");
        QTest::newRow("double quotes") << QStringLiteral("\"甲\" \"\"");
        QTest::newRow("like wildcards") << QStringLiteral("%_");
        // "?", ":x" and "@y" are all forms of SQL placeholders, so in pasted text they could be
        // taken for values still to be bound.
        QTest::newRow("backslash and question mark") << QStringLiteral("a\\b ? :x @y");
        // The first character lies above U+FFFF and takes two UTF-16 units in a QString, so a
        // conversion that handles units one by one would break it.
        QTest::newRow("not in the BMP") << QStringLiteral("𠀀公司");
    }

    // A name reaches the store as a bound value: stored, found, counted and deleted like any other,
    // and it never matches another name.
    void testHostileNames()
    {
        QFETCH(QString, name);
        // The neighbour is added first and gets ID 1, which leaves ID 2 for the name under test.
        // It is there to be hit by a statement that matches too much.
        db().AppendBuyer(buyer(QStringLiteral("保留")));
        db().AppendBuyer(buyer(name, QStringLiteral("T2")));

        QCOMPARE(db().ListBuyerNames(), (QStringList{QStringLiteral("保留"), name}));
        QCOMPARE(db().FindBuyerByName(name),
                 withId(buyer(name, QStringLiteral("T2")), QStringLiteral("2")));
        QCOMPARE(db().CountBuyersByName(name), 1);
        QVERIFY(db().UpdateBuyerById(QStringLiteral("2"), buyer(name, QStringLiteral("T3"))));
        QCOMPARE(db().FindBuyerByName(name).Gfsh, QStringLiteral("T3"));
        // Both mistakes show in the next list: a delete that matches too much takes 保留 as well,
        // and one that misses the name leaves two entries.
        db().DeleteBuyersByName(name);
        QCOMPARE(db().ListBuyerNames(), QStringList{QStringLiteral("保留")});
    }

    // Names are not unique: find takes the first added, count and delete take them all.
    void testTwoRecordsOfOneName()
    {
        db().AppendBuyer(buyer(QStringLiteral("甲"), QStringLiteral("first")));
        db().AppendBuyer(buyer(QStringLiteral("乙")));
        db().AppendBuyer(buyer(QStringLiteral("甲"), QStringLiteral("second")));

        QCOMPARE(db().ListBuyerNames(),
                 (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("甲")}));
        // The two records of this name have IDs 1 and 3, with 乙 as 2 between them. The tax number
        // shows that the texts come from the same record as the ID.
        const TBuyerRecord found = db().FindBuyerByName(QStringLiteral("甲"));
        QCOMPARE(found.ID, QStringLiteral("1"));
        QCOMPARE(found.Gfsh, QStringLiteral("first"));
        QCOMPARE(db().CountBuyersByName(QStringLiteral("甲")), 2);
        // Equality is exact: letter case and blanks make another name.
        db().AppendBuyer(buyer(QStringLiteral("Abc")));
        QCOMPARE(db().CountBuyersByName(QStringLiteral("abc")), 0);
        QCOMPARE(db().CountBuyersByName(QStringLiteral("Abc ")), 0);

        db().DeleteBuyersByName(QStringLiteral("甲"));
        QCOMPARE(db().ListBuyerNames(), (QStringList{QStringLiteral("乙"), QStringLiteral("Abc")}));
    }

    // An update replaces the whole record. The changed one sets only Gfmc and Gfsh, so the bank,
    // address and person texts that buyer() had stored must read back empty afterwards. ID and
    // place in the list stay: 丙 is still 1 and still comes before 乙.
    void testUpdateChangesOnlyThatRecord()
    {
        db().AppendBuyer(buyer(QStringLiteral("甲")));
        db().AppendBuyer(buyer(QStringLiteral("乙")));
        TBuyerRecord changed;
        changed.Gfmc = QStringLiteral("丙");
        changed.Gfsh = QStringLiteral("T9");
        QVERIFY(db().UpdateBuyerById(QStringLiteral("1"), changed));
        QCOMPARE(db().FindBuyerByName(QStringLiteral("丙")), withId(changed, QStringLiteral("1")));
        QCOMPARE(db().FindBuyerByName(QStringLiteral("乙")),
                 withId(buyer(QStringLiteral("乙")), QStringLiteral("2")));
        QCOMPARE(db().ListBuyerNames(), (QStringList{QStringLiteral("丙"), QStringLiteral("乙")}));
    }

    // IDs that name no record at the time of the update. The test deletes record 1 and keeps
    // record 2, so a lenient reading of an ID would have a row to damage.
    void testUpdateOfNoRecord_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("deleted meanwhile") << QStringLiteral("1");
        QTest::newRow("never given out") << QStringLiteral("7");
        // Pasted into a condition this would match all rows, and cut down to its leading digits it
        // would be 2, the record that exists. Neither may happen.
        QTest::newRow("not a number") << QStringLiteral("2 OR 1=1");
        // Twenty digits, while the largest signed 64-bit number, 9223372036854775807, has
        // nineteen. The answer must be false, not an error.
        QTest::newRow("beyond 64 bits") << QStringLiteral("99999999999999999999");
    }

    void testUpdateOfNoRecord()
    {
        QFETCH(QString, id);
        db().AppendBuyer(buyer(QStringLiteral("甲")));
        db().DeleteBuyersByName(QStringLiteral("甲"));
        db().AppendBuyer(buyer(QStringLiteral("乙")));
        const QStringList before = fixture().dump();
        QVERIFY(!db().UpdateBuyerById(id, buyer(QStringLiteral("丙"))));
        // A false answer is not enough: the rows must also be the same as before the call.
        QCOMPARE(fixture().dump(), before);
    }

    // The order of adding, kept across deletes; an ID is never handed out twice, so a
    // remembered ID cannot come to name another buyer.
    void testOrderAndIdsAcrossDeletes()
    {
        for (const char16_t *name : {u"丙", u"甲", u"乙"})
            db().AppendBuyer(buyer(QString::fromUtf16(name)));
        db().DeleteBuyersByName(QStringLiteral("乙"));
        db().AppendBuyer(buyer(QStringLiteral("丁")));
        QCOMPARE(db().ListBuyerNames(),
                 (QStringList{QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("丁")}));
        // The first three took 1, 2 and 3. With 乙 deleted, the highest number still in the table
        // is 2, so numbering from the table's contents would give 3 again; 4 shows that used
        // numbers are remembered.
        QCOMPARE(db().FindBuyerByName(QStringLiteral("丁")).ID, QStringLiteral("4"));

        for (const char16_t *name : {u"丙", u"甲", u"丁"})
            db().DeleteBuyersByName(QString::fromUtf16(name));
        db().AppendBuyer(buyer(QStringLiteral("戊")));
        // The table was empty before this append, yet the count goes on from 4 instead of starting
        // at 1.
        QCOMPARE(db().FindBuyerByName(QStringLiteral("戊")).ID, QStringLiteral("5"));
        QVERIFY(!db().UpdateBuyerById(QStringLiteral("4"), buyer(QStringLiteral("己"))));
    }

    // The first column is the kind of statement the fixture is told to refuse, the second picks
    // the branch that issues it. The two must stay in step, or the call would succeed and end in
    // QFAIL.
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
        db().AppendBuyer(buyer(QStringLiteral("甲")));
        // Comes after the first append, because the "append" row refuses INSERT and would
        // otherwise stop the case's own preparation.
        fixture().refuse(refused);
        const QStringList before = fixture().dump();
        try {
            if (operation == 0)
                db().AppendBuyer(buyer(QStringLiteral("乙")));
            else if (operation == 1)
                (void)db().UpdateBuyerById(QStringLiteral("1"),
                                           buyer(QStringLiteral("乙"))); // throws
            else
                db().DeleteBuyersByName(QStringLiteral("甲"));
            QFAIL("no error raised");
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(QStringLiteral("refused by test")),
                     qPrintable(error.message()));
        }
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
        if (fixture().onServer())
            QSKIP("a register file locked by another program; the server test has its locks");
        QFETCH(int, operation);
        db().AppendBuyer(buyer(QStringLiteral("甲")));
        const QStringList before = fixture().dump();
        RegisterLocation location = fixture().location();
        // The elapsed time is checked against this value further down, so one second here and 1000
        // ms there have to change together.
        location.lockWait = std::chrono::seconds(1);
        TBuyerDatabase waiting;
        QVERIFY(waiting.OpenDatabase(location));
        // Called twice, first under the lock and then without it, so both runs make exactly the
        // same change. The first run has to throw before any of the QVERIFY checks sees a result.
        const auto change = [&] {
            if (operation == 0)
                QVERIFY(waiting.AppendNewBuyer(buyer(QStringLiteral("乙"))));
            else if (operation == 1)
                QVERIFY(waiting.UpdateBuyerById(QStringLiteral("1"), buyer(QStringLiteral("乙"))));
            else
                waiting.DeleteBuyersByName(QStringLiteral("甲"));
        };

        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        QVERIFY(!python.isEmpty());
        QProcess other;
        // The other program must be a separate process to hold a lock of its own.
        // isolation_level=None keeps Python's module from starting transactions itself, so BEGIN
        // IMMEDIATE takes the write lock at once. The flush is needed because output to a pipe is
        // otherwise held back, and reading standard input to its end keeps the transaction open
        // until the test closes the channel.
        other.start(python,
                    {QStringLiteral("-c"),
                     QStringLiteral("import sqlite3, sys\n"
                                    "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                    "c.execute('BEGIN IMMEDIATE')\n"
                                    "c.execute(\"INSERT INTO CustomerInfo (Gfmc) VALUES ('丙')\")\n"
                                    "print('locked', flush=True)\n"
                                    "sys.stdin.read()\n"
                                    "c.execute('ROLLBACK')\n"),
                     fixture().path()});
        // "locked" is printed only after the insert, so from here on the lock is known to be held.
        // Starting the change earlier could let it win the race.
        QVERIFY(other.waitForReadyRead(30000));
        QCOMPARE(other.readLine().trimmed(), QByteArray("locked"));

        QElapsedTimer waited;
        waited.start();
        try {
            change();
            QFAIL("no error raised");
        } catch (const Error &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("购方信息库正被其他开票员或程序占用（已锁定），等候超时，"
                                    "本次操作没有执行。请稍后再试。\rdatabase is locked"));
        }
        // Shows that the change waited out its second and did not give up on the first refusal.
        QVERIFY2(waited.elapsed() >= 1000, qPrintable(QString::number(waited.elapsed())));
        // Ends the script's read, after which it rolls back and exits. Waiting for its exit makes
        // sure that the lock is gone before the rows are compared and the change is repeated.
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), 0);
        // Neither the refused change nor the other program's rolled back row 丙 may show.
        QCOMPARE(fixture().dump(), before);

        change();
        QVERIFY(fixture().dump() != before);
    }

    // The table vanishing under an open register makes every read fail with the store's text.
    void testReadFailureThrows()
    {
        // Dropped through the fixture while db() stays open, so the failure comes from the reads
        // themselves and not from opening.
        QCOMPARE(fixture().exec(QStringLiteral("DROP TABLE CustomerInfo")), QString());
        QVERIFY_THROWS_EXCEPTION(Error, db().ListBuyerNames());
        QVERIFY_THROWS_EXCEPTION(Error, db().FindBuyerByName(QStringLiteral("甲")));
        QVERIFY_THROWS_EXCEPTION(Error, db().CountBuyersByName(QStringLiteral("甲")));
        // The checks above prove that the read throws; this repeat is there to look at the text,
        // which must name the table. Stores differ in how they write the name, hence the
        // comparison without regard to case.
        try {
            db().ListBuyerNames();
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(QStringLiteral("CustomerInfo"), Qt::CaseInsensitive),
                     qPrintable(error.message()));
        }
    }

    // Without OpenDatabase() a read and a write both end in Error, so a caller cannot take an
    // unopened register for an empty one.
    void testUnopenedRegisterThrows()
    {
        TBuyerDatabase unopened;
        QVERIFY(!unopened.isOpen());
        QVERIFY_THROWS_EXCEPTION(Error, unopened.ListBuyerNames());
        QVERIFY_THROWS_EXCEPTION(Error, unopened.AppendBuyer(buyer(QStringLiteral("甲"))));
    }

private:
    // Both accessors dereference their pointer unchecked and are valid only between init() and
    // cleanup().
    RegisterFixture &fixture() { return *m_fixture; }
    TBuyerDatabase &db() { return *m_db; }

    std::unique_ptr<RegisterFixture> m_fixture;
    std::unique_ptr<TBuyerDatabase> m_db;
};

// Supplies a main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(BuyerDatabaseTest)
#include "buyer_database_test.moc"
