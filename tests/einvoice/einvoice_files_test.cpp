// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/einvoice_files.h"

#include "einvoice/einvoice_rows.h"

#include <QTest>

using namespace kpxml::einvoice;

using Shares = std::vector<FileShare>;
// Qt Test keeps data columns as meta-types, so the share list must be declared before addColumn
// and QFETCH can carry it.
Q_DECLARE_METATYPE(Shares)

class EinvoiceFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void testShares_data();
    void testShares();
    void testInvoiceTooLongForAFile();
    void testFileNamesSortAndDiffer();
};

void EinvoiceFilesTest::testShares_data()
{
    QTest::addColumn<std::vector<int>>("lines");
    // Each share holds first invoice, invoice count, first line and line count. {2, 1, 2000, 1} is
    // one invoice, the third, whose single line comes after 2000 others.
    QTest::addColumn<Shares>("files");

    QTest::newRow("no invoices") << std::vector<int>{} << Shares{};
    QTest::newRow("exactly full") << std::vector<int>{1000, 1000} << Shares{{0, 2, 0, 2000}};
    QTest::newRow("one line over opens a file")
        << std::vector<int>{1000, 1000, 1} << Shares{{0, 2, 0, 2000}, {2, 1, 2000, 1}};
    // 1999 + 2 is one over the 2000 lines a file holds, and 2 + 2000 is over as well, so each
    // invoice gets a file to itself.
    QTest::newRow("an invoice is never cut")
        << std::vector<int>{1999, 2, 2000}
        << Shares{{0, 1, 0, 1999}, {1, 1, 1999, 2}, {2, 1, 2001, 2000}};
}

void EinvoiceFilesTest::testShares()
{
    QFETCH(std::vector<int>, lines);
    QFETCH(Shares, files);
    QCOMPARE(shareIntoFiles(lines), files);
}

void EinvoiceFilesTest::testInvoiceTooLongForAFile()
{
    try {
        // The second invoice is too long even alone in a file, so it is refused, counted from 1 in
        // the message.
        shareIntoFiles({5, 2001});
        QFAIL("an invoice of 2,001 lines was taken");
    } catch (const Refusal &refusal) {
        QCOMPARE(refusal.message(),
                 QStringLiteral("第2份发票有2001条明细，数电发票的批量开具文件每份最多2000条明细，"
                                "请选择较低的发票限额后重新导出"));
    }
}

void EinvoiceFilesTest::testFileNamesSortAndDiffer()
{
    const QDateTime at(QDate(2026, 12, 16), QTime(21, 5, 30, 7));
    QCOMPARE(workbookFileName(u"甲公司", at, 2, 12),
             QStringLiteral("甲公司-数电批量开票-20261216210530007-第02个共12个.xlsx"));
    QCOMPARE(workbookFileName(u"a/b", at, 1, 1),
             QStringLiteral("a_b-数电批量开票-20261216210530007-第1个共1个.xlsx"));
    // The file number is padded to the width of the total, 09 of 12, so text order follows file
    // order.
    QVERIFY(workbookFileName(u"甲公司", at, 9, 12) < workbookFileName(u"甲公司", at, 10, 12));
    QVERIFY(workbookFileName(u"甲公司", at, 1, 1)
            != workbookFileName(u"甲公司", at.addMSecs(1), 1, 1));
}

QTEST_APPLESS_MAIN(EinvoiceFilesTest)
#include "einvoice_files_test.moc"
