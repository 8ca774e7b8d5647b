// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The buyer register as the user works it: buyerNameCombo, the five buyer fields and the three buttons.
#include "widget_test_main.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

using namespace kpxml;
using namespace kpxml::test;

namespace {

// Works the buyer part of the window through its widgets, then checks the fields on screen, the
// messages shown and the names in the register. Each test builds a WindowFixture, mostly with
// records from this function, whose tag starts every detail: tag 乙 gives 乙税号, 乙账号 and so on, so a
// field's text tells which record filled it. The tests pin down what each button goes by: saving
// and deleting use the typed name, while modifying uses the record picked last.
BuyerRecord buyer(const QString &name, const QString &tag)
{
    return {{},
            name,
            tag + QStringLiteral("税号"),
            tag + QStringLiteral("账号"),
            tag + QStringLiteral("地址"),
            tag + QStringLiteral("复核"),
            tag + QStringLiteral("收款")};
}

// The order matches the details in buyer and in the lists that the tests compare or fill in.
// Moving an entry would shift texts into the wrong fields.
const char *const BuyerFields[] = {"taxNumberEdit", "bankAccountEdit", "addressPhoneEdit",
                                   "reviewerEdit", "payeeEdit"};

} // namespace

// Each _data slot supplies the rows for the test of the same name, which runs once per row and
// builds a new fixture each time.
class BuyerEditingTest : public QObject
{
    Q_OBJECT

private slots:
    void testStartListsStoredNames();
    void testPickFillsFieldsAndClearsRedCaption();
    void testTypeAheadCompletionIsAPick();
    void testSave_data();
    void testSave();
    void testSaveWaitsForLockWithWindowAnswering();
    void testModifyTargetsLastPick();
    void testModifyBeforeAnyPickDoesNothing();
    void testDelete_data();
    void testDelete();

private:
    static QStringList comboItems(const WindowFixture &w)
    {
        auto *combo = w.widget<QComboBox>("buyerNameCombo");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        return items;
    }
    static QStringList fieldTexts(const WindowFixture &w)
    {
        QStringList texts;
        for (const char *name : BuyerFields)
            texts.append(w.widget<QLineEdit>(name)->text());
        return texts;
    }
    // Acts as typing, not as a pick: setEditText changes the text without emitting activated.
    // Details missing from the list empty their fields, since value(i) past the end gives an empty
    // string; a list of one text sets the tax number and clears the other four.
    static void fill(WindowFixture &w, const QString &name, const QStringList &fields)
    {
        w.widget<QComboBox>("buyerNameCombo")->setEditText(name);
        for (int i = 0; i < 5; ++i)
            w.widget<QLineEdit>(BuyerFields[i])->setText(fields.value(i));
    }
    // A pick from the drop-down list, as the mouse makes it.
    static void pick(WindowFixture &w, const QString &name)
    {
        auto *combo = w.widget<QComboBox>("buyerNameCombo");
        // The case must match, because abc and ABC can both be listed. A name listed twice gives
        // its first entry.
        const int index = combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is sent by hand.
        emit combo->activated(index);
    }
};

void BuyerEditingTest::testStartListsStoredNames()
{
    WindowFixture w({buyer(QStringLiteral("乙公司"), QStringLiteral("乙")),
                     buyer(QStringLiteral("甲公司"), QStringLiteral("甲")),
                     buyer(QStringLiteral("乙公司"), QStringLiteral("乙2"))});
    QVERIFY(w.form);
    // In the order of adding, not sorted, a name stored twice listed twice; the text stays empty.
    QCOMPARE(comboItems(w),
             QStringList(
                 {QStringLiteral("乙公司"), QStringLiteral("甲公司"), QStringLiteral("乙公司")}));
    QCOMPARE(w.widget<QComboBox>("buyerNameCombo")->currentText(), QString());
    QCOMPARE(fieldTexts(w), QStringList(5, QString()));
}

void BuyerEditingTest::testPickFillsFieldsAndClearsRedCaption()
{
    WindowFixture w({buyer(QStringLiteral("甲公司"), QStringLiteral("甲")),
                     buyer(QStringLiteral("乙公司"), QStringLiteral("乙"))});
    // The remarks are not part of a buyer record. This text is here to show that a pick leaves
    // them alone.
    w.widget<QLineEdit>("remarksEdit")->setText(QStringLiteral("备注不动"));
    // The one scripted Yes must be the only answer needed: a further question would find none left
    // and fail the test.
    w.messenger.answers = confirmedExport();
    w.click("exportButton"); // confirmed with an empty name: the caption turns red
    auto *caption = w.widget<QLabel>("buyerNameCaption");
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(Qt::red));

    pick(w, QStringLiteral("乙公司"));
    QCOMPARE(
        fieldTexts(w),
        QStringList({QStringLiteral("乙税号"), QStringLiteral("乙账号"), QStringLiteral("乙地址"),
                     QStringLiteral("乙复核"), QStringLiteral("乙收款")}));
    QCOMPARE(w.widget<QLineEdit>("remarksEdit")->text(), QStringLiteral("备注不动"));
    // Checks only that the red is gone, so the test does not depend on the normal text colour of
    // the style in use.
    QVERIFY(caption->palette().color(QPalette::WindowText) != QColor(Qt::red));
}

void BuyerEditingTest::testTypeAheadCompletionIsAPick()
{
    WindowFixture w({buyer(QStringLiteral("Alpha Trading"), QStringLiteral("A")),
                     buyer(QStringLiteral("Beta Ltd"), QStringLiteral("B"))});
    w.form->show();
    w.form->activateWindow();
    // Key events go to the focus widget of an active window, so the test waits for activation
    // first and then for the focus, which may arrive later.
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    auto *combo = w.widget<QComboBox>("buyerNameCombo");
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());

    // Two letters are enough: the combo completes Be to Beta Ltd, and the fields fill without
    // Enter or a click in the list.
    QTest::keyClicks(combo, QStringLiteral("Be"));
    QCOMPARE(combo->currentText(), QStringLiteral("Beta Ltd"));
    QCOMPARE(fieldTexts(w).first(), QStringLiteral("B税号"));

    // Typing on past the listed names is no pick: the fields keep the last one.
    combo->clearEditText();
    QTest::keyClicks(combo, QStringLiteral("Gamma"));
    QCOMPARE(combo->currentText(), QStringLiteral("Gamma"));
    QCOMPARE(fieldTexts(w).first(), QStringLiteral("B税号"));

    // The arrow keys pick too.
    QTest::keyClick(combo, Qt::Key_Down);
    // The expected record is Alpha Trading, the first in the list, although Beta Ltd was the last
    // one picked.
    QCOMPARE(fieldTexts(w).first(), QStringLiteral("A税号"));
}

void BuyerEditingTest::testSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("message");
    // Every row starts from a register holding only abc. Where the save succeeds, the new name
    // must stand last, because testSave looks up the stored record by namesAfter.last().
    QTest::addColumn<QStringList>("namesAfter");

    const QString required =
        QStringLiteral("“购方名称”、“购方税号”、“购方银行帐号”、“购方地址电话”不能为空！");
    const QStringList full{QStringLiteral("税号"), QStringLiteral("账号"), QStringLiteral("地址"),
                           QString(), QString()};
    // The blanks around the name are dropped for storing. Reviewer and payee may be empty; the
    // message for missing entries names only the other four.
    QTest::newRow("new name, reviewer and payee empty")
        << QStringLiteral("  丙公司 ") << full << QStringLiteral("保存成功！")
        << QStringList{QStringLiteral("abc"), QStringLiteral("丙公司")};
    QTest::newRow("case differs: a second record")
        << QStringLiteral("ABC") << full << QStringLiteral("保存成功！")
        << QStringList{QStringLiteral("abc"), QStringLiteral("ABC")};
    // The tab counts as a blank too, and the message quotes the trimmed name.
    QTest::newRow("blanks around a stored name: duplicate")
        << QStringLiteral(" abc\t") << full << QStringLiteral("数据库中已存在“abc”！")
        << QStringList{QStringLiteral("abc")};
    // Blanks alone count as empty. The list stops after the address, so fill clears reviewer and
    // payee.
    QTest::newRow("tax number only blanks")
        << QStringLiteral("丙公司")
        << QStringList{QStringLiteral("   "), QStringLiteral("账号"), QStringLiteral("地址")}
        << required << QStringList{QStringLiteral("abc")};
}

void BuyerEditingTest::testSave()
{
    QFETCH(QString, name);
    QFETCH(QStringList, fields);
    QFETCH(QString, message);
    QFETCH(QStringList, namesAfter);

    WindowFixture w({buyer(QStringLiteral("abc"), QStringLiteral("小写"))});
    fill(w, name, fields);
    w.click("saveBuyerButton");

    QCOMPARE(w.messenger.texts(), QStringList{message});
    QCOMPARE(w.storedNames(), namesAfter);
    // The list is reloaded after a save; the typed name stays in the combo.
    QCOMPARE(comboItems(w), namesAfter);
    // Compared with the untrimmed name: 丙公司 is stored without its blanks, but the combo still
    // shows them as typed.
    QCOMPARE(w.widget<QComboBox>("buyerNameCombo")->currentText(), name);
    if (message == u"保存成功！") {
        QCOMPARE(w.messenger.shown.first().title, QStringLiteral("发票信息保存"));
        const BuyerRecord stored = w.storedBuyer(namesAfter.last());
        QCOMPARE(stored.details.taxNumber, QStringLiteral("税号")); // trimmed, as typed
        QCOMPARE(stored.details.reviewer, QString());
    }
}

// Another program holds the register file's write lock when the clerk saves. The save waits, and
// meanwhile the window goes on handling its events: the timer that lets the other program go
// fires during the wait, and the save then goes through.
void BuyerEditingTest::testSaveWaitsForLockWithWindowAnswering()
{
    WindowFixture w;
    const QString other = QStringLiteral("other_program");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        db.setDatabaseName(registerPath(ProgramFolder(w.dir.path())));
        QVERIFY(db.open());
        // BEGIN IMMEDIATE takes SQLite's write lock at once. A plain BEGIN would take none until
        // the first write, and the save would have nothing to wait for.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")));
    }
    bool letGo = false;
    // The timer runs in this same thread, so it can fire only while events are being handled. That
    // makes it the probe for a window that still answers during the wait.
    QTimer::singleShot(300, [&] {
        letGo = QSqlQuery(QSqlDatabase::database(other)).exec(QStringLiteral("ROLLBACK"));
    });
    fill(w, QStringLiteral("丙公司"),
         {QStringLiteral("税号"), QStringLiteral("账号"), QStringLiteral("地址")});
    w.click("saveBuyerButton");
    // True only if the timer fired before the click returned and the ROLLBACK succeeded.
    QVERIFY(letGo);
    QCOMPARE(w.messenger.texts(), QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(w.storedNames(), QStringList{QStringLiteral("丙公司")});
    QSqlDatabase::database(other).close();
    // Qt wants no QSqlDatabase or QSqlQuery object left on a connection when it is removed. That
    // is why db lives in a block of its own above, and later uses fetch the connection by name.
    QSqlDatabase::removeDatabase(other);
}

void BuyerEditingTest::testModifyTargetsLastPick()
{
    WindowFixture w({buyer(QStringLiteral("甲公司"), QStringLiteral("甲")),
                     buyer(QStringLiteral("乙公司"), QStringLiteral("乙"))});
    pick(w, QStringLiteral("甲公司"));
    // Type a name no listed name begins with, and change one field.
    w.widget<QComboBox>("buyerNameCombo")->setEditText(QStringLiteral(" 丁公司 "));
    w.widget<QLineEdit>("bankAccountEdit")->setText(QStringLiteral("新账号"));
    w.click("modifyBuyerButton");

    QCOMPARE(w.messenger.shown.size(), 1);
    QCOMPARE(w.messenger.shown.first().text, QStringLiteral("更改成功！"));
    QCOMPARE(w.messenger.shown.first().title, QStringLiteral("发票信息更新"));
    // The record picked as 甲公司 is renamed in place: it keeps its position ahead of 乙公司, and the
    // typed name is trimmed.
    QCOMPARE(w.storedNames(), QStringList({QStringLiteral("丁公司"), QStringLiteral("乙公司")}));
    QCOMPARE(w.storedBuyer(QStringLiteral("丁公司")).details.bankAccount, QStringLiteral("新账号"));
    // The list is not reloaded: picking the stale name matches nothing and empties the fields.
    QCOMPARE(comboItems(w).first(), QStringLiteral("甲公司"));
    pick(w, QStringLiteral("甲公司"));
    QCOMPARE(fieldTexts(w), QStringList(5, QString()));
    // The failed pick also took away the earlier target. Had it been kept, this click would have
    // emptied the details of 丁公司 and shown a second message.
    w.click("modifyBuyerButton");
    QCOMPARE(w.messenger.shown.size(), 1); // nothing found to change: no message
    QCOMPARE(w.storedNames(), QStringList({QStringLiteral("丁公司"), QStringLiteral("乙公司")}));
}

void BuyerEditingTest::testModifyBeforeAnyPickDoesNothing()
{
    WindowFixture w({buyer(QStringLiteral("甲公司"), QStringLiteral("甲"))});
    // The typed name equals a stored one, yet typing is no pick. If the button went by the text, 改
    // would replace 甲税号 below.
    fill(w, QStringLiteral("甲公司"), {QStringLiteral("改")});
    w.click("modifyBuyerButton");
    QVERIFY(w.messenger.shown.isEmpty());
    QCOMPARE(w.storedBuyer(QStringLiteral("甲公司")).details.taxNumber, QStringLiteral("甲税号"));
}

void BuyerEditingTest::testDelete_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("namesAfter");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QStringList>("messages");

    // The name is trimmed before the search, and every record bearing it is removed. The combo
    // text is emptied only when something was deleted.
    QTest::newRow("stored twice: both go")
        << QStringLiteral(" 甲公司 ") << QStringList{QStringLiteral("乙公司")} << QString()
        << QStringList{QStringLiteral("删除成功！")};
    QTest::newRow("not stored: nothing happens")
        << QStringLiteral("丙公司")
        << QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司"), QStringLiteral("甲公司")}
        << QStringLiteral("丙公司") << QStringList();
}

void BuyerEditingTest::testDelete()
{
    QFETCH(QString, name);
    QFETCH(QStringList, namesAfter);
    QFETCH(QString, textAfter);
    QFETCH(QStringList, messages);

    WindowFixture w({buyer(QStringLiteral("甲公司"), QStringLiteral("甲")),
                     buyer(QStringLiteral("乙公司"), QStringLiteral("乙")),
                     buyer(QStringLiteral("甲公司"), QStringLiteral("甲2"))});
    // This text matches no stored detail. Finding it again at the end shows that deleting leaves
    // the field alone, whether or not a record went.
    fill(w, name, {QStringLiteral("留下")});
    w.click("deleteBuyerButton");

    QCOMPARE(w.messenger.texts(), messages);
    QCOMPARE(w.storedNames(), namesAfter);
    // Holds for both rows: after a deletion the list has been reloaded, and without one it still
    // shows all three entries.
    QCOMPARE(comboItems(w), namesAfter);
    QCOMPARE(w.widget<QComboBox>("buyerNameCombo")->currentText(), textAfter);
    QCOMPARE(w.widget<QLineEdit>("taxNumberEdit")->text(), QStringLiteral("留下"));
}

// Q_OBJECT in a .cpp file needs the .moc include that follows; without it the class would not
// link.
KPXML_WIDGET_TEST_MAIN(BuyerEditingTest)
#include "buyer_editing_test.moc"
