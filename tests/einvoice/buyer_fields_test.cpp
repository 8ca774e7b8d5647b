// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/buyer_fields.h"

#include <QTest>

using namespace kpxml::einvoice;
using namespace Qt::StringLiterals;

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

    QTest::newRow("landline after a blank") << u"北京市海淀区中关村大街1号 010-62345678"_s
                                            << u"北京市海淀区中关村大街1号"_s << u"010-62345678"_s;
    QTest::newRow("landline right after the address")
        << u"上海市浦东新区世纪大道88号021-58881234"_s << u"上海市浦东新区世纪大道88号"_s
        << u"021-58881234"_s;
    QTest::newRow("area code in brackets") << u"杭州市西湖区文三路1号(0571)88886666"_s
                                           << u"杭州市西湖区文三路1号"_s << u"(0571)88886666"_s;
    QTest::newRow("extension") << u"深圳市南山区科技园 0755-86001234-8001"_s
                               << u"深圳市南山区科技园"_s << u"0755-86001234-8001"_s;
    QTest::newRow("extension with 转")
        << u"成都市高新区 028-85551234转602"_s << u"成都市高新区"_s << u"028-85551234转602"_s;
    QTest::newRow("mobile") << u"广州市天河区体育西路 13800138000"_s << u"广州市天河区体育西路"_s
                            << u"13800138000"_s;
    QTest::newRow("mobile in groups")
        << u"武汉市江汉区 138 0013 8000"_s << u"武汉市江汉区"_s << u"138 0013 8000"_s;
    QTest::newRow("two numbers") << u"南京市鼓楼区 025-83331234/13900001111"_s << u"南京市鼓楼区"_s
                                 << u"025-83331234/13900001111"_s;
    QTest::newRow("label dropped") << u"天津市和平区南京路5号 电话：022-23456789"_s
                                   << u"天津市和平区南京路5号"_s << u"022-23456789"_s;
    QTest::newRow("full-width digits, hyphen and blank")
        << u"重庆市渝中区解放碑　０２３－６３８１２３４５"_s << u"重庆市渝中区解放碑"_s
        << u"023-63812345"_s;
    QTest::newRow("local number without area code")
        << u"苏州市姑苏区 6512345"_s << u"苏州市姑苏区"_s << u"6512345"_s;
    QTest::newRow("no number") << u"北京市海淀区中关村大街1号"_s << u"北京市海淀区中关村大街1号"_s
                               << QString();
    QTest::newRow("a house number is no phone")
        << u"长沙市岳麓区麓山南路 932"_s << u"长沙市岳麓区麓山南路 932"_s << QString();
    QTest::newRow("too many digits for a phone")
        << u"某地 123456789012"_s << u"某地 123456789012"_s << QString();
    QTest::newRow("only a number") << u"010-62345678"_s << QString() << u"010-62345678"_s;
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
        << u"中国工商银行北京海淀支行 0200001234567890123"_s << u"中国工商银行北京海淀支行"_s
        << u"0200001234567890123"_s;
    QTest::newRow("account right after the bank")
        << u"招商银行上海分行营业部121909876510001"_s << u"招商银行上海分行营业部"_s
        << u"121909876510001"_s;
    QTest::newRow("grouped by blanks") << u"中国银行广州天河支行 6217 8570 0001 2345 678"_s
                                       << u"中国银行广州天河支行"_s << u"6217 8570 0001 2345 678"_s;
    QTest::newRow("grouped by hyphens") << u"农业银行成都分行 22-810101-04000123"_s
                                        << u"农业银行成都分行"_s << u"22-810101-04000123"_s;
    QTest::newRow("label dropped") << u"建设银行杭州分行 账号：33001616781050012345"_s
                                   << u"建设银行杭州分行"_s << u"33001616781050012345"_s;
    QTest::newRow("full-width digits") << u"交通银行南京分行　３２０８９９９１２３４５６７８"_s
                                       << u"交通银行南京分行"_s << u"320899912345678"_s;
    QTest::newRow("no account") << u"中国工商银行北京海淀支行"_s << u"中国工商银行北京海淀支行"_s
                                << QString();
    QTest::newRow("too few digits for an account")
        << u"农村信用社 第1234567分社"_s << u"农村信用社 第1234567分社"_s << QString();
    QTest::newRow("only a number")
        << u"0200001234567890123"_s << QString() << u"0200001234567890123"_s;
}

void BuyerFieldsTest::testBankAndAccount()
{
    QFETCH(QString, text);
    QFETCH(QString, bank);
    QFETCH(QString, account);
    const SplitField split = splitBankAccount(text);
    QCOMPARE(split.first, bank);
    QCOMPARE(split.tail, account);
}

QTEST_APPLESS_MAIN(BuyerFieldsTest)
#include "buyer_fields_test.moc"
