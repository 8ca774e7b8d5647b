// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "buyers/buyer_commands.h"

#include "buyers/buyer_register.h"
#include "model/error.h"
#include "model/text_rules.h"
#include "register_fixture.h"
#include "support/fake_buyer_view.h"
#include "support/recording_messenger.h"

#include <QTest>

using namespace kpxml;
using kpxml::test::FakeBuyerView;
using kpxml::test::RecordingMessenger;
using kpxml::test::RegisterFixture;

namespace {

// A register, the view and the editor, started as the program starts: register open, list loaded.
struct Window
{
    RegisterFixture fixture;
    BuyerRegister database;
    FakeBuyerView view;
    RecordingMessenger messenger;
    // Built from the three members above it. Members are initialised in the order they are
    // declared, so the editor has to stay last.
    BuyerEditor editor{view, database, messenger};

    explicit Window(const QList<QStringList> &records = {})
    {
        // The records go in before the register is opened, in the order given; the tests count on
        // ids 1, 2, 3 in that order. value() supplies an empty string for a missing column, so a
        // record may be given by its name alone.
        for (const QStringList &r : records) {
            fixture.exec(QStringLiteral("INSERT INTO CustomerInfo (Gfmc, Gfsh, Gfyhzh, Gfdzdh, "
                                        "Fhr, Skr) VALUES (?, ?, ?, ?, ?, ?)"),
                         {r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5)});
        }
        if (!database.open(fixture.location()))
            qFatal("register did not open");
        // This load is the one behind every check that reloads equals 1: such a check means that
        // the command under test did not reload the list.
        editor.reloadBuyerNames();
    }
};

// The whole message is compared, so a change of its wording or punctuation in the editor has to be
// made here too.
QString required()
{
    return QStringLiteral("“购方名称”、“购方税号”、“购方银行帐号”、“购方地址电话”不能为空！");
}

// Name, tax number, bank account, address and phone, then the two optional fields. mid(1) drops
// the name and leaves the five detail fields in the order in which the view takes and shows them.
const QStringList kA = {QStringLiteral("甲公司"), QStringLiteral("TA"), QStringLiteral("BA"),
                        QStringLiteral("DA"),     QStringLiteral("FA"), QStringLiteral("SA")};
const QStringList kB = {QStringLiteral("乙公司"), QStringLiteral("TB"), QStringLiteral("BB"),
                        QStringLiteral("DB"),     QStringLiteral("FB"), QStringLiteral("SB")};

} // namespace

// Each test drives the editor with a register, a fake view and a recording messenger, then
// compares what a command may touch: the stored records, the view's texts and list, the remembered
// id and the messages. Checking that the others stayed unchanged matters as much as checking the
// intended effect.
class BuyerCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    // The list is replaced in the store's order, a name stored twice twice, and the typed text stays.
    void testFreshItemsKeepsTypedText()
    {
        // B comes before A and appears twice, so sorting the names or dropping duplicates would
        // both show up in the list.
        Window w({kB, kA, kB});
        w.view.name = QStringLiteral("正在输入");
        w.editor.reloadBuyerNames();
        QCOMPARE(w.view.names, (QStringList{kB[0], kA[0], kB[0]}));
        QCOMPARE(w.view.name, QStringLiteral("正在输入"));
    }

    void testPickFillsFieldsAndRemembersId()
    {
        Window w({kA, kB});
        // The blank and the tab show that the name is trimmed before the lookup. The x values
        // would still be there if the pick left any field unfilled.
        w.view.type(QStringLiteral(" 乙公司\t"),
                    {QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"),
                     QStringLiteral("x"), QStringLiteral("x")});
        w.editor.pickBuyer();
        QCOMPARE(w.view.shownDetails(), kB.mid(1));
        // B was stored second, hence id 2.
        QCOMPARE(w.editor.pickedId(), QStringLiteral("2"));
        QVERIFY(!w.view.captionRed);
        QCOMPARE(w.messenger.texts(), QStringList());
    }

    // A name that matches nothing (a stale list entry, another letter case) empties the five
    // fields and forgets the pick.
    void testPickOfUnknownNameEmptiesFields()
    {
        Window w({kA});
        w.view.name = kA[0];
        w.editor.pickBuyer();
        // Makes sure that an id is remembered first; otherwise the empty id at the end would prove
        // nothing.
        QCOMPARE(w.editor.pickedId(), QStringLiteral("1"));
        w.view.name = QStringLiteral("甲公司 有限");
        w.editor.pickBuyer();
        QCOMPARE(w.view.shownDetails(), QStringList(5, QString()));
        QCOMPARE(w.editor.pickedId(), QString());
    }

    void testPickOfNameStoredTwiceTakesFirst()
    {
        // B takes id 1, so the two records of the same name have ids 2 and 3, and the expected 2
        // is the first match and not simply the first record.
        Window w({kB, {kA[0], QStringLiteral("first")}, {kA[0], QStringLiteral("second")}});
        w.view.name = kA[0];
        w.editor.pickBuyer();
        QCOMPARE(w.view.details.taxNumber, QStringLiteral("first"));
        QCOMPARE(w.editor.pickedId(), QStringLiteral("2"));
    }

    void testSaveRequiresFourFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("five");
        // Every row starts from a complete record and spoils one field, so the refusal can come
        // from that field alone.
        const QStringList full = kA.mid(1);
        QTest::newRow("name empty") << QString() << full;
        QTest::newRow("name blanks") << QStringLiteral(" \t\r\n") << full;
        QStringList taxBlank = full;
        taxBlank[0] = QStringLiteral("   ");
        QTest::newRow("tax number blanks") << kA[0] << taxBlank;
        QStringList bankEmpty = full;
        bankEmpty[1].clear();
        QTest::newRow("bank account empty") << kA[0] << bankEmpty;
        QStringList addressControl = full;
        // Control characters count as blanks here: a field holding nothing else is refused like an
        // empty one.
        addressControl[2] = QStringLiteral("\x01\x1f");
        QTest::newRow("address control characters") << kA[0] << addressControl;
    }

    void testSaveRequiresFourFields()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, five);
        Window w;
        w.view.type(name, five);
        w.editor.saveNewBuyer();
        QCOMPARE(w.messenger.described(), QStringList{QStringLiteral("plain: ") + required()});
        // The register started empty, so any record written in spite of the message would appear.
        QCOMPARE(w.fixture.dump(), QStringList());
        QCOMPARE(w.view.reloads, 1);
    }

    // Reviewer and payee may be empty; everything is stored trimmed while the window keeps what
    // was typed, and the list is reloaded with the new name.
    void testSaveStoresTrimmedRecord()
    {
        Window w({kB});
        // The blanks at both ends go, but the full-width space U+3000 is not trimmed and stays as
        // the last character of the stored name.
        w.view.type(QStringLiteral("  甲公司\u3000 "),
                    {QStringLiteral(" TA"),
                     QStringLiteral("BA\t"),
                     QStringLiteral("DA"),
                     QStringLiteral(" "),
                     {}});
        w.editor.saveNewBuyer();
        // The fields of a record are joined by "|". A reviewer of one blank and an empty payee
        // both end up empty, which gives the two bars at the end.
        QCOMPARE(w.fixture.dump(),
                 (QStringList{QStringLiteral("1|乙公司|TB|BB|DB|FB|SB"),
                              QStringLiteral("2|甲公司\u3000|TA|BA|DA||")}));
        QCOMPARE(w.view.names, (QStringList{kB[0], QStringLiteral("甲公司\u3000")}));
        // Trimming applies to the stored record only; the combo and the edits keep their blanks
        // and tabs.
        QCOMPARE(w.view.name, QStringLiteral("  甲公司\u3000 "));
        QCOMPARE(w.view.details.bankAccount, QStringLiteral("BA\t"));
        // Saving does not count as a pick, so the new record cannot be modified until it has been
        // picked from the list.
        QCOMPARE(w.editor.pickedId(), QString());
        QCOMPARE(w.messenger.described(),
                 QStringList{QStringLiteral("box 发票信息保存 none ok: 保存成功！")});
    }

    void testSaveDuplicateTest_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("duplicateMessage"); // empty: saved as a new record
        QTest::newRow("same name") << QStringLiteral("abc") << QStringLiteral("abc")
                                   << QStringLiteral("数据库中已存在“abc”！");
        QTest::newRow("blanks around the typed name")
            << QStringLiteral("abc") << QStringLiteral("  abc\t")
            << QStringLiteral("数据库中已存在“abc”！");
        // Names are compared exactly: "ABC" is a different buyer from "abc" and is saved beside
        // it.
        QTest::newRow("other letter case")
            << QStringLiteral("abc") << QStringLiteral("ABC") << QString();
        // Only the typed name is trimmed, not the stored one, so " abc " in the register does not
        // match "abc".
        QTest::newRow("stored with blanks by another program")
            << QStringLiteral(" abc ") << QStringLiteral("abc") << QString();
        QTest::newRow("full-width space is part of the name")
            << QStringLiteral("abc") << QStringLiteral("\u3000abc") << QString();
    }

    void testSaveDuplicateTest()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, duplicateMessage);
        Window w({{stored, QStringLiteral("T0"), QStringLiteral("B0"), QStringLiteral("D0")}});
        // The other fields all differ from the stored record, so a duplicate is recognised by the
        // name alone.
        w.view.type(typed, {QStringLiteral("T1"), QStringLiteral("B1"), QStringLiteral("D1")});
        w.editor.saveNewBuyer();
        if (!duplicateMessage.isEmpty()) {
            QCOMPARE(w.messenger.described(),
                     QStringList{QStringLiteral("plain: ") + duplicateMessage});
            // Still one record: the duplicate was neither added nor written over the old one.
            QCOMPARE(w.fixture.dump().size(), 1);
            QCOMPARE(w.view.reloads, 1);
        } else {
            QCOMPARE(w.messenger.texts(), QStringList{QStringLiteral("保存成功！")});
            QCOMPARE(w.fixture.dump().size(), 2);
            QCOMPARE(w.view.names, (QStringList{stored, trimmed(typed)}));
        }
    }

    void testModifyBeforeAnyPickDoesNothing()
    {
        Window w({kA});
        // The typed name exists in the register, so this also shows that modify does not search by
        // name when nothing was picked.
        w.view.type(kA[0], {QStringLiteral("new")});
        const QStringList before = w.fixture.dump();
        w.editor.modifyPickedBuyer();
        QCOMPARE(w.fixture.dump(), before);
        QCOMPARE(w.messenger.texts(), QStringList());
    }

    void testModifyWithBlankNameDoesNothing()
    {
        Window w({kA});
        w.view.name = kA[0];
        w.editor.pickBuyer();
        // The pick is still remembered at this point, so the blank name alone is what stops the
        // command.
        w.view.name = QStringLiteral(" \t");
        const QStringList before = w.fixture.dump();
        w.editor.modifyPickedBuyer();
        QCOMPARE(w.fixture.dump(), before);
        QCOMPARE(w.messenger.texts(), QStringList());
    }

    // Pick A, type B, modify: A's record becomes B (no duplicate test, empty fields written
    // empty); the list is not reloaded, so its stale A then matches nothing.
    void testPickTypeModifyRenamesPickedRecord()
    {
        Window w({kA, kB});
        w.view.name = kA[0];
        w.editor.pickBuyer();
        // Just three values are typed and the bank account among them is empty. Unlike saving,
        // modifying does not insist on the four required fields.
        w.view.type(QStringLiteral(" 乙公司 "), {QStringLiteral("T9 "), {}, QStringLiteral("D9")});
        w.editor.modifyPickedBuyer();
        // Record 1 takes the new name although record 2 already has it, and record 2 keeps its own
        // values: the update goes by the remembered id, not by name.
        QCOMPARE(w.fixture.dump(),
                 (QStringList{QStringLiteral("1|乙公司|T9||D9||"),
                              QStringLiteral("2|乙公司|TB|BB|DB|FB|SB")}));
        QCOMPARE(w.messenger.described(),
                 QStringList{QStringLiteral("box 发票信息更新 none ok: 更改成功！")});
        QCOMPARE(w.view.names, (QStringList{kA[0], kB[0]}));
        QCOMPARE(w.view.reloads, 1);

        // The list still offers A, but no record has that name now, so picking it empties the
        // fields and forgets the id.
        w.view.name = kA[0];
        w.editor.pickBuyer();
        QCOMPARE(w.view.shownDetails(), QStringList(5, QString()));
        QCOMPARE(w.editor.pickedId(), QString());
    }

    void testModifyAfterPickedRecordWasDeleted()
    {
        Window w({kA, kB});
        w.view.name = kA[0];
        w.editor.pickBuyer();
        w.editor.deleteBuyersOfName();
        // Deleting leaves the id in place, so the modify below aims at a record that no longer
        // exists.
        QCOMPARE(w.editor.pickedId(), QStringLiteral("1"));
        // Removes the message of the deletion, so that the last check sees only what modify
        // reports.
        w.messenger.shown.clear();
        w.view.type(QStringLiteral("丙公司"), kA.mid(1));
        w.editor.modifyPickedBuyer();
        // With no record of id 1 nothing is written: the other record is untouched, none is
        // created for the typed name, and no success is announced.
        QCOMPARE(w.fixture.dump(), QStringList{QStringLiteral("2|乙公司|TB|BB|DB|FB|SB")});
        QCOMPARE(w.messenger.texts(), QStringList());
    }

    // Delete removes every record of the trimmed name, reloads, empties the combo's text and
    // leaves the five fields and the remembered pick alone.
    void testDeleteNameStoredTwice()
    {
        // A has ids 1 and 3 with B between them, so the result shows that both go and that the
        // neighbour stays.
        Window w({kA, kB, kA});
        w.view.name = kA[0];
        w.editor.pickBuyer();
        // The picked name again, with a tab and a blank around it: the records are found by the
        // trimmed text in the combo.
        w.view.name = QStringLiteral("\t甲公司 ");
        w.editor.deleteBuyersOfName();
        QCOMPARE(w.fixture.dump(), QStringList{QStringLiteral("2|乙公司|TB|BB|DB|FB|SB")});
        QCOMPARE(w.view.names, QStringList{kB[0]});
        QCOMPARE(w.view.name, QString());
        QCOMPARE(w.view.shownDetails(), kA.mid(1));
        QCOMPARE(w.editor.pickedId(), QStringLiteral("1"));
        QCOMPARE(w.messenger.described(),
                 QStringList{QStringLiteral("box 发票信息删除 none ok: 删除成功！")});
    }

    void testDeleteOfNoStoredNameDoesNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("unknown name") << QStringLiteral("丙公司");
        QTest::newRow("other letter case") << QStringLiteral("ABC");
        QTest::newRow("blank") << QStringLiteral("  ");
    }

    void testDeleteOfNoStoredNameDoesNothing()
    {
        QFETCH(QString, typed);
        // The stored "abc" gives the "ABC" row a name that differs in letter case only.
        Window w({kA, {QStringLiteral("abc")}});
        w.view.name = typed;
        const QStringList before = w.fixture.dump();
        w.editor.deleteBuyersOfName();
        QCOMPARE(w.fixture.dump(), before);
        // A successful delete empties the combo, so the text still being there is part of doing
        // nothing.
        QCOMPARE(w.view.name, typed);
        QCOMPARE(w.view.reloads, 1);
        QCOMPARE(w.messenger.texts(), QStringList());
    }

    void testStoreErrorEndsCommand_data()
    {
        QTest::addColumn<QString>("refused");
        // Selects the command to run: 3 saves, 7 modifies, and any other value deletes.
        QTest::addColumn<int>("button");
        QTest::newRow("save") << QStringLiteral("INSERT") << 3;
        QTest::newRow("modify") << QStringLiteral("UPDATE") << 7;
        QTest::newRow("delete") << QStringLiteral("DELETE") << 4;
    }

    // The store's error reaches the caller; no success message, no reload, text and record kept.
    void testStoreErrorEndsCommand()
    {
        QFETCH(QString, refused);
        QFETCH(int, button);
        Window w({kA});
        w.view.name = kA[0];
        w.editor.pickBuyer();
        // Saving needs a name not yet stored, or the duplicate test would end the command before
        // its INSERT. Modify and delete keep the picked name A, so that there is a record to act
        // on.
        w.view.type(button == 3 ? kB[0] : kA[0], kB.mid(1));
        // Set only after the record was stored and picked, so that just the command under test
        // meets the refusal.
        w.fixture.refuse(refused);
        const QStringList before = w.fixture.dump();
        try {
            if (button == 3)
                w.editor.saveNewBuyer();
            else if (button == 7)
                w.editor.modifyPickedBuyer();
            else
                w.editor.deleteBuyersOfName();
            // Reached only if the command returned normally. QFAIL records the failure and leaves
            // the test function, so the checks below run only after an error was caught.
            QFAIL("no error raised");
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(QStringLiteral("refused by test")),
                     qPrintable(error.message()));
        }
        QCOMPARE(w.fixture.dump(), before);
        QCOMPARE(w.messenger.texts(), QStringList());
        QCOMPARE(w.view.reloads, 1);
        // For delete this also shows the order of steps: the combo may be emptied only after the
        // store has accepted the deletion.
        QCOMPARE(w.view.name, button == 3 ? kB[0] : kA[0]);
    }
};

// The view is a fake without widgets, so the tests run without a display.
QTEST_GUILESS_MAIN(BuyerCommandsTest)
#include "buyer_commands_test.moc"
