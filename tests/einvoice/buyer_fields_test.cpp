// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/buyer_fields.h"

#include <QTest>

using namespace kpxml::einvoice;

// Table-driven checks of the two functions that cut a buyer's combined field in two: address and
// phone, bank and account. A row holds the text as typed, the part expected in front and the
// number expected at the end. Both functions return a SplitField, and where no number is
// recognised the whole text stays in `first` and `tail` is empty. The rows come in pairs of near
// misses, so a looser or stricter pattern breaks at least one of them.
class BuyerFieldsTest : public QObject
{
    Q_OBJECT

private slots:
    void testAddressAndPhone_data();
    void testAddressAndPhone();
    void testBankAndAccount_data();
    void testBankAndAccount();
};

void BuyerFieldsTest::testAddressAndPhone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("phone");

    // The blank between the parts belongs to neither, and the house number 1 stays with the
    // address.
    QTest::newRow("landline after a blank")
        << QStringLiteral("北京市海淀区中关村大街1号 010-62345678")
        << QStringLiteral("北京市海淀区中关村大街1号") << QStringLiteral("010-62345678");
    // With no blank to cut at, the split falls between 号 and 021, and the 88 before 号 must not be
    // drawn into the phone.
    QTest::newRow("landline right after the address")
        << QStringLiteral("上海市浦东新区世纪大道88号021-58881234")
        << QStringLiteral("上海市浦东新区世纪大道88号") << QStringLiteral("021-58881234");
    // The opening bracket goes with the phone; a cut at the first digit would leave it hanging on
    // the address.
    QTest::newRow("area code in brackets")
        << QStringLiteral("杭州市西湖区文三路1号(0571)88886666")
        << QStringLiteral("杭州市西湖区文三路1号") << QStringLiteral("(0571)88886666");
    QTest::newRow("extension") << QStringLiteral("深圳市南山区科技园 0755-86001234-8001")
                               << QStringLiteral("深圳市南山区科技园")
                               << QStringLiteral("0755-86001234-8001");
    // 转 is a Chinese character inside the number, so the tail cannot be found by taking digits and
    // hyphens alone.
    QTest::newRow("extension with 转")
        << QStringLiteral("成都市高新区 028-85551234转602") << QStringLiteral("成都市高新区")
        << QStringLiteral("028-85551234转602");
    QTest::newRow("mobile") << QStringLiteral("广州市天河区体育西路 13800138000")
                            << QStringLiteral("广州市天河区体育西路")
                            << QStringLiteral("13800138000");
    QTest::newRow("mobile in groups")
        << QStringLiteral("武汉市江汉区 138 0013 8000") << QStringLiteral("武汉市江汉区")
        << QStringLiteral("138 0013 8000");
    // Two numbers joined by a slash stay together as one tail; the cut is before the first, not
    // before the last.
    QTest::newRow("two numbers") << QStringLiteral("南京市鼓楼区 025-83331234/13900001111")
                                 << QStringLiteral("南京市鼓楼区")
                                 << QStringLiteral("025-83331234/13900001111");
    // The label 电话 and its full-width colon appear in neither part.
    QTest::newRow("label dropped")
        << QStringLiteral("天津市和平区南京路5号 电话：022-23456789")
        << QStringLiteral("天津市和平区南京路5号") << QStringLiteral("022-23456789");
    // The number comes back in ASCII digits and hyphen although it was typed full-width, and the
    // ideographic blank in front of it is dropped like an ordinary one.
    QTest::newRow("full-width digits, hyphen and blank")
        << QStringLiteral("重庆市渝中区解放碑　０２３－６３８１２３４５")
        << QStringLiteral("重庆市渝中区解放碑") << QStringLiteral("023-63812345");
    QTest::newRow("local number without area code")
        << QStringLiteral("苏州市姑苏区 6512345") << QStringLiteral("苏州市姑苏区")
        << QStringLiteral("6512345");
    QTest::newRow("no number") << QStringLiteral("北京市海淀区中关村大街1号")
                               << QStringLiteral("北京市海淀区中关村大街1号") << QString();
    // Three digits are too few for a phone, so the text comes back whole, with its inner blank
    // kept.
    QTest::newRow("a house number is no phone")
        << QStringLiteral("长沙市岳麓区麓山南路 932") << QStringLiteral("长沙市岳麓区麓山南路 932")
        << QString();
    // An unbroken run of twelve digits is refused as a whole; taking eleven of them as a mobile
    // number would cut the text in the middle of a number.
    QTest::newRow("too many digits for a phone")
        << QStringLiteral("某地 123456789012") << QStringLiteral("某地 123456789012") << QString();
    // A null and an empty QString compare equal, so these rows accept either for a missing part.
    QTest::newRow("only a number")
        << QStringLiteral("010-62345678") << QString() << QStringLiteral("010-62345678");
    QTest::newRow("empty") << QString() << QString() << QString();
}

void BuyerFieldsTest::testAddressAndPhone()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(QString, phone);
    const SplitField split = splitAddressPhone(text);
    QCOMPARE(split.first, address);
    QCOMPARE(split.tail, phone);
}

void BuyerFieldsTest::testBankAndAccount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("account");

    QTest::newRow("account after a blank")
        << QStringLiteral("中国工商银行北京海淀支行 0200001234567890123")
        << QStringLiteral("中国工商银行北京海淀支行") << QStringLiteral("0200001234567890123");
    QTest::newRow("account right after the bank")
        << QStringLiteral("招商银行上海分行营业部121909876510001")
        << QStringLiteral("招商银行上海分行营业部") << QStringLiteral("121909876510001");
    // Blanks do two jobs here: the first one separates bank and account, the later ones group the
    // 19 digits and are kept in the tail.
    QTest::newRow("grouped by blanks")
        << QStringLiteral("中国银行广州天河支行 6217 8570 0001 2345 678")
        << QStringLiteral("中国银行广州天河支行") << QStringLiteral("6217 8570 0001 2345 678");
    // The account starts at the short group 22, so a rule that looked for one long run of digits
    // would lose the front of it.
    QTest::newRow("grouped by hyphens")
        << QStringLiteral("农业银行成都分行 22-810101-04000123")
        << QStringLiteral("农业银行成都分行") << QStringLiteral("22-810101-04000123");
    QTest::newRow("label dropped")
        << QStringLiteral("建设银行杭州分行 账号：33001616781050012345")
        << QStringLiteral("建设银行杭州分行") << QStringLiteral("33001616781050012345");
    QTest::newRow("full-width digits")
        << QStringLiteral("交通银行南京分行　３２０８９９９１２３４５６７８")
        << QStringLiteral("交通银行南京分行") << QStringLiteral("320899912345678");
    QTest::newRow("no account") << QStringLiteral("中国工商银行北京海淀支行")
                                << QStringLiteral("中国工商银行北京海淀支行") << QString();
    // Seven digits are enough for the phone in the address table but not for an account, and here
    // more text follows them, so the name stays in one piece.
    QTest::newRow("too few digits for an account")
        << QStringLiteral("农村信用社 第1234567分社") << QStringLiteral("农村信用社 第1234567分社")
        << QString();
    QTest::newRow("only a number") << QStringLiteral("0200001234567890123") << QString()
                                   << QStringLiteral("0200001234567890123");
}

void BuyerFieldsTest::testBankAndAccount()
{
    QFETCH(QString, text);
    QFETCH(QString, bank);
    QFETCH(QString, account);
    // Exact comparison of both parts, so a stray blank, colon or label left on either side fails
    // the row.
    const SplitField split = splitBankAccount(text);
    QCOMPARE(split.first, bank);
    QCOMPARE(split.tail, account);
}

QTEST_APPLESS_MAIN(BuyerFieldsTest)
#include "buyer_fields_test.moc"
