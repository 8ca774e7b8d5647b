// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/einvoice_rows.h"
#include "einvoice/einvoice_template.h"
#include "einvoice/template_parts.h"
#include "model/error.h"
#include "template_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace kpxml;
using namespace kpxml::einvoice;
using kpxml::test::templateFile;

// Tests how an invoice template workbook is read and when it is refused. The column tests load a
// template and look headers up by sheet, comparing position, length limit and drop-down values
// with a table of expected rows. The refusal tests either take a damaged fixture or change parts
// of platform.xlsx in memory, write the result to a temporary folder and compare the complete
// Chinese message that loadCheckedTemplate throws. Rows built in a _data function reach its test
// through QFETCH, which is why the two types below have to be known to Qt's meta-type system.
Q_DECLARE_METATYPE(kpxml::einvoice::TemplateSheet)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The template as the picker and the export take it.
QString loadError(const QString &path)
{
    // Only Error is turned into text; an exception of another type passes through to QtTest
    // instead of being compared as a message.
    try {
        loadCheckedTemplate(path);
    } catch (const Error &e) {
        return e.message();
    }
    // The marker cannot equal an expected refusal, so a template that loads by mistake shows up in
    // the comparison as "(loaded)".
    return QStringLiteral("(loaded)");
}

// Gives back the path of the written file, or an empty string if it could not be opened or took
// fewer bytes than given. The QFile is closed by its destructor on return, so the content is
// flushed before the caller opens the path.
QString writeTemp(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("模板.xlsx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

// QtTest runs the private slots in the order they are declared. Where a slot with the suffix _data
// exists, it runs first and the slot of the same name is then called once for each row it added.
class EinvoiceTemplateTest : public QObject
{
    Q_OBJECT

private slots:
    void testPlatformColumns_data();
    void testPlatformColumns();
    void testOlderLayoutColumns_data();
    void testOlderLayoutColumns();
    void testExtensionListDropDown();
    void testColumnStyles();
    void testRefusals_data();
    void testRefusals();
    void testUnreadableFile_data();
    void testUnreadableFile();
    void testMissingHeaderGivesNoColumn();
    void testPickNeedsEveryColumn_data();
    void testPickNeedsEveryColumn();
};

namespace {

// Names and types here must match the QFETCH lines in checkColumn, which both column tests share.
// The index counts from zero, so column A is 0, and an empty optional stands for a header without
// a length limit.
void columnCases()
{
    QTest::addColumn<TemplateSheet>("sheet");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("index");
    QTest::addColumn<std::optional<int>>("maxLength");
    QTest::addColumn<QStringList>("allowed");
}

// A failed QVERIFY2 or QCOMPARE returns from this helper only, not from the test that called it.
// Callers therefore keep it as their last statement, so nothing runs on after a failure.
void checkColumn(const Template &t)
{
    QFETCH(TemplateSheet, sheet);
    QFETCH(QString, header);
    QFETCH(int, index);
    QFETCH(std::optional<int>, maxLength);
    QFETCH(QStringList, allowed);
    // The lookup answers with a null pointer for an unknown header, so the pointer is checked
    // before its fields are read.
    const TemplateColumn *column = t.column(sheet, header);
    QVERIFY2(column, qPrintable(header));
    QCOMPARE(column->index, index);
    QCOMPARE(column->maxLength, maxLength);
    QCOMPARE(column->allowedValues, allowed);
}

// The comparison of lists depends on order, so the drop-downs must give these two values in this
// sequence.
const QStringList YesNo = {QStringLiteral("是"), QStringLiteral("否")};

} // namespace

void EinvoiceTemplateTest::testPlatformColumns_data()
{
    columnCases();
    const auto inv = TemplateSheet::Invoices;
    const auto lines = TemplateSheet::Lines;
    const std::optional<int> none;
    // Limits typed as "必填\n(限20字符)", "必填\t（限100字符)", " 条件必填（限20字符） ", "\t(限230字符)".
    QTest::newRow("serial") << inv << "发票流水号" << 0 << std::optional(20) << QStringList();
    // The limit and the list are independent: this column has both, 10 characters and two
    // permitted values.
    QTest::newRow("kind: inline list")
        << inv << "发票类型" << 1 << std::optional(10)
        << QStringList{QStringLiteral("增值税专用发票"), QStringLiteral("普通发票")};
    QTest::newRow("tax included: shared inline list") << inv << "是否含税" << 3 << none << YesNo;
    QTest::newRow("natural person: shared inline list")
        << inv << "受票方自然人标识" << 4 << none << YesNo;
    QTest::newRow("buyer name") << inv << "购买方名称" << 5 << std::optional(100) << QStringList();
    QTest::newRow("tax number") << inv << "购买方纳税人识别号" << 6 << std::optional(20)
                                << QStringList();
    // The row expects the values themselves, so the defined name has to be followed to the cells
    // it refers to.
    QTest::newRow("id type: defined name")
        << inv << "购买方证件类型" << 7 << none
        << QStringList{QStringLiteral("居民身份证"), QStringLiteral("护照"),
                       QStringLiteral("港澳居民来往内地通行证"),
                       QStringLiteral("台湾居民来往大陆通行证"),
                       QStringLiteral("外国人永久居留身份证")};
    QTest::newRow("country: range on a hidden sheet")
        << inv << "购买方国籍（或地区）" << 9 << none
        << QStringList{QStringLiteral("中国"),     QStringLiteral("中国香港"),
                       QStringLiteral("中国澳门"), QStringLiteral("中国台湾"),
                       QStringLiteral("美国"),     QStringLiteral("日本"),
                       QStringLiteral("德国"),     QStringLiteral("新加坡")};
    // Index 11 is column L, where the merged header starts. The merge covers L to O, indexes 11 to
    // 14, so the next header in this table stands at 15.
    QTest::newRow("merged header L3:O3, empty rule")
        << inv << "购买方所在地区（报废产品收购必填）" << 11 << none
        << QStringList{QStringLiteral("北京市"), QStringLiteral("天津市"), QStringLiteral("河北省"),
                       QStringLiteral("山西省"), QStringLiteral("上海市"), QStringLiteral("江苏省"),
                       QStringLiteral("浙江省"), QStringLiteral("广东省")};
    // What such a list offers depends on another cell, so there is no fixed set to report and the
    // result is an empty list.
    QTest::newRow("cascading list gives no fixed values")
        << inv << "购买方详细地址（报废产品收购必填）" << 15 << none << QStringList();
    QTest::newRow("phone") << inv << "购买方电话" << 16 << std::optional(50) << QStringList();
    QTest::newRow("bank") << inv << "购买方开户银行" << 17 << std::optional(100) << QStringList();
    QTest::newRow("account") << inv << "购买方银行账号" << 18 << std::optional(100)
                             << QStringList();
    // W is the 23rd letter, hence index 22 when counting from zero.
    QTest::newRow("remarks in W") << inv << "备注" << 22 << std::optional(230) << QStringList();
    QTest::newRow("header with a line break, asked with one")
        << inv << "每千克煤炭\n发热量" << 24 << none << QStringList();
    // The name asked for has spaces at both ends and no line break, while the row before asks with
    // a line break. Both must find their column, so the lookup may not depend on such white space.
    QTest::newRow("header with a line break, asked without")
        << inv << " 放弃享受减按1%征收率原因 " << 36 << none << QStringList();
    QTest::newRow("payee") << inv << "收款人" << 37 << std::optional(16) << QStringList();
    QTest::newRow("reviewer") << inv << "复核人" << 38 << std::optional(16) << QStringList();
    QTest::newRow("item") << lines << "项目名称" << 1 << std::optional(100) << QStringList();
    QTest::newRow("amount") << lines << "金额" << 7 << std::optional(16) << QStringList();
    QTest::newRow("rate") << lines << "税率" << 8 << std::optional(8) << QStringList();
    QTest::newRow("preference") << lines << "是否使用优惠政策" << 10 << none << YesNo;
    QTest::newRow("policy type: quoted sheet range")
        << lines << "优惠政策类型" << 11 << std::optional(15)
        << QStringList{QStringLiteral("免税"),
                       QStringLiteral("不征税"),
                       QStringLiteral("简易征收"),
                       QStringLiteral("按3%简易征收"),
                       QStringLiteral("按5%简易征收"),
                       QStringLiteral("稀土产品"),
                       QStringLiteral("超税负3%即征即退")};
}

void EinvoiceTemplateTest::testPlatformColumns()
{
    // The test function runs once for each row; a static template is parsed on the first run and
    // reused by the others.
    static const Template t = Template::load(templateFile("platform.xlsx"));
    QCOMPARE(t.path(), templateFile("platform.xlsx"));
    checkColumn(t);
}

void EinvoiceTemplateTest::testOlderLayoutColumns_data()
{
    columnCases();
    const auto inv = TemplateSheet::Invoices;
    const std::optional<int> none;
    QTest::newRow("kind") << inv << "发票类型" << 1 << std::optional(10)
                          << QStringList{QStringLiteral("增值税专用发票"),
                                         QStringLiteral("普通发票")};
    // The same header stands at index 3 in the platform layout and at 2 here, so a column has to
    // be found by its header and not by a fixed position.
    QTest::newRow("tax included") << inv << "是否含税" << 2 << none << YesNo;
    QTest::newRow("buyer name") << inv << "购买方名称" << 3 << std::optional(100) << QStringList();
    QTest::newRow("payee") << inv << "收款人" << 9 << std::optional(16) << QStringList();
    // The row name counts columns from one, the expected index from zero: column 13 is index 12.
    // The limit differs from the platform layout too, 200 instead of 230, so it must come from the
    // file read.
    QTest::newRow("remarks in column 13")
        << inv << "备注" << 12 << std::optional(200) << QStringList();
    QTest::newRow("lines unchanged")
        << TemplateSheet::Lines << "商品和服务税收编码" << 2 << std::optional(20) << QStringList();
}

void EinvoiceTemplateTest::testOlderLayoutColumns()
{
    // Its texts are shared strings, not inline ones.
    static const Template t = Template::load(templateFile("older_layout.xlsx"));
    checkColumn(t);
}

void EinvoiceTemplateTest::testExtensionListDropDown()
{
    // Newer spreadsheet programs keep a list drawn from another sheet in the extension list.
    const QByteArray platform = kpxml::test::fileBytes(templateFile("platform.xlsx"));
    // The lines sheet is stored as sheet6.xml in this workbook; the part name does not follow the
    // number in the sheet's title.
    QByteArray lines = kpxml::test::partOf(platform, "xl/worksheets/sheet6.xml");
    // The list goes in just before the closing tag and is set on M4:M1001, so it belongs to column
    // M, index 12. Its formula covers two cells, $A$1 to $A$2, hence two expected values.
    lines.replace(
        "</worksheet>",
        "<extLst><ext uri=\"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}\" "
        "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
        "<x14:dataValidations count=\"1\" "
        "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
        "<x14:dataValidation type=\"list\" allowBlank=\"1\"><x14:formula1><xm:f>sfzjlx!$A$1:$A$2"
        "</xm:f></x14:formula1><xm:sqref>M4:M1001</xm:sqref></x14:dataValidation>"
        "</x14:dataValidations></ext></extLst></worksheet>");
    QTemporaryDir dir;
    const QString path =
        writeTemp(dir, kpxml::test::withParts(platform, {{"xl/worksheets/sheet6.xml", lines}}));
    const Template t = Template::load(path);
    const TemplateColumn *column = t.column(TemplateSheet::Lines, u"即征即退类型");
    QVERIFY(column);
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // further macro arguments.
    QCOMPARE(column->allowedValues,
             (QStringList{QStringLiteral("居民身份证"), QStringLiteral("护照")}));
}

void EinvoiceTemplateTest::testColumnStyles()
{
    const Template t = Template::load(templateFile("platform.xlsx"));
    // The reference points into the template's own parts, so the template must stay alive for as
    // long as it is used.
    const FilledSheet &invoices = t.parts().sheet(TemplateSheet::Invoices);
    QCOMPARE(invoices.columnStyle(0), std::optional(1));
    // Column L carries another style than its neighbours; the workbook test expects the same
    // number on the filled cell L4.
    QCOMPARE(invoices.columnStyle(11), std::optional(2));
    QCOMPARE(invoices.columnStyle(38), std::optional(1));
    // Index 38 is the last header, the reviewer; one column further there is no style, which is
    // reported as nullopt and not as style 0.
    QCOMPARE(invoices.columnStyle(39), std::nullopt);
    QCOMPARE(t.parts().sheet(TemplateSheet::Lines).columnStyle(13), std::optional(1));
}

// Each row gives either changed workbook bytes or the name of a fixture, never both, and
// testRefusals picks the source by whether the bytes are empty.
void EinvoiceTemplateTest::testRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: the fixture itself
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message"); // %1 stands for the file

    const QByteArray platform = kpxml::test::fileBytes(templateFile("platform.xlsx"));
    QTest::newRow("not a zip")
        << QByteArray() << "bad_not_zip.xlsx"
        << "数电发票模板“%1”不是有效的xlsx工作簿，无法作为压缩包打开（Not a zip archive）。"
           "请选择从电子发票服务平台下载的批量开具模板（.xlsx）。";
    // The closing advice shared by many of the messages; it starts with a comma because it
    // continues the sentence before it.
    const QString again = QStringLiteral("，请从电子发票服务平台重新下载。");
    QTest::newRow("sheet missing") << QByteArray() << "bad_missing_sheet.xlsx"
                                   << "数电发票模板“%1”中没有工作表“2-发票明细信息”" + again;
    // Rows 1 to 3 hold the headings, so row 4 is the first place where data can stand and anything
    // there marks a file already filled.
    QTest::newRow("data in row 4")
        << QByteArray() << "bad_filled.xlsx"
        << "数电发票模板“%1”的工作表“1-发票基本信息”第4行已有数据，像是填写过的文件。"
           "请选择从电子发票服务平台下载的空白模板。";
    // The XML is well-formed on purpose, so that depth is the only ground for refusal: 70 nested
    // elements inside the worksheet element reach level 71, past the limit of 64.
    QByteArray nested = "<?xml version=\"1.0\"?><worksheet "
                        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (int i = 0; i < 70; ++i)
        nested += "<a>";
    for (int i = 0; i < 70; ++i)
        nested += "</a>";
    nested += "<sheetData/></worksheet>";
    QTest::newRow("nested too deep")
        << kpxml::test::withParts(platform, {{"xl/worksheets/sheet6.xml", nested}}) << QString()
        << "数电发票模板“%1”已损坏：部件“/xl/worksheets/sheet6.xml”已损坏（元素嵌套超过64层）"
            + again;
    const QByteArray invoices = kpxml::test::partOf(platform, "xl/worksheets/sheet1.xml");
    // The replacement puts a second row element before the last row's end tag. It works on a copy,
    // since replace changes the array it is called on.
    QTest::newRow("a row inside a row")
        << kpxml::test::withParts(platform,
                                  {{"xl/worksheets/sheet1.xml",
                                    QByteArray(invoices).replace(
                                        "</row></sheetData>", "<row r=\"5\"/></row></sheetData>")}})
        << QString()
        << "数电发票模板“%1”已损坏：工作表部件“/xl/worksheets/sheet1.xml”的行（row）"
           "嵌套在其他元素之内"
            + again;
    QTest::newRow("not well-formed")
        << kpxml::test::withParts(platform, {{"xl/workbook.xml", "<workbook"}}) << QString()
        << "数电发票模板“%1”已损坏：部件“/xl/workbook.xml”不是有效的XML（第1行：unclosed token）"
            + again;
    // Expected by two rows. One adds 51 << 20 zero bytes, that is 53,477,376, just past the cap.
    // The other claims only 1,000 bytes for its content and must still be refused as too large, so
    // the decision has to rest on what is inflated and not on the recorded size.
    const QString tooLarge = QStringLiteral("数电发票模板“%1”过大（解压后超过50 MB），"
                                            "不是电子发票服务平台的批量开具模板")
        + again;
    // Zeros deflate to almost nothing: the file is small, its inflated size is not.
    QTest::newRow("inflates beyond the cap")
        << kpxml::test::withParts(platform, {{"xl/media/padding.bin", QByteArray(51 << 20, '\0')}})
        << QString() << tooLarge;
    QTest::newRow("more entries than any template has")
        <<
        [&] {
            // With 10,000 parts added to those the workbook already has, the total is above the
            // limit of 10,000. Each holds a single byte, which keeps the size cap from being
            // reached first.
            std::map<std::string, QByteArray> extra;
            for (int i = 0; i < 10'000; ++i)
                extra["xl/media/" + std::to_string(i) + ".bin"] = "x";
            return kpxml::test::withParts(platform, extra);
        }()
        << QString()
        << "数电发票模板“%1”的部件多于10000个，不是电子发票服务平台的批量开具模板" + again;

    // Damage a download or a disk can do, each made by the fixture script: every one is found
    // when the template is read, before any copy is filled.
    const QString styles = QStringLiteral("部件“/xl/styles.xml”");
    QTest::newRow("a wrong CRC") << QByteArray() << "bad_crc.xlsx"
                                 << "数电发票模板“%1”已损坏：" + styles + "已损坏（校验码不符）"
            + again;
    QTest::newRow("a false size") << QByteArray() << "bad_size.xlsx"
                                  << "数电发票模板“%1”已损坏：" + styles
            + "已损坏（实际大小与记录不符）" + again;
    QTest::newRow("an unknown compression")
        << QByteArray() << "bad_method.xlsx"
        << "数电发票模板“%1”的" + styles + "的压缩方式无法识别" + again;
    QTest::newRow("an entry flagged encrypted") << QByteArray() << "bad_encrypted.xlsx"
                                                << "数电发票模板“%1”的" + styles + "已加密" + again;
    QTest::newRow("two entries of one name") << QByteArray() << "bad_duplicate.xlsx"
                                             << "数电发票模板“%1”中有两个同名的" + styles + again;
    QTest::newRow("60 MB of zeros claiming 1,000 bytes")
        << QByteArray() << "bad_claims_small.xlsx" << tooLarge;
    // The style part is not one of the two sheets that receive rows, yet its XML has to be parsed
    // while loading for this damage to be noticed.
    QTest::newRow("an untouched part cut short")
        << QByteArray() << "bad_broken_part.xlsx"
        << "数电发票模板“%1”已损坏：" + styles + "不是有效的XML（第2行：unclosed token）" + again;
    const QString notUtf8 = QStringLiteral("数电发票模板“%1”的工作表“1-发票基本信息”不是UTF-8编码");
    QTest::newRow("a sheet in ISO-8859-1")
        << QByteArray() << "bad_latin1_sheet.xlsx" << notUtf8 + "（而是ISO-8859-1）" + again;
    QTest::newRow("a sheet in UTF-16")
        << QByteArray() << "bad_utf16_sheet.xlsx" << notUtf8 + "（而是UTF-16）" + again;
    // Without the mark the encoding has to be recognised in another way, but the message is the
    // same as for the file that has one.
    QTest::newRow("a sheet in UTF-16 without a byte order mark")
        << QByteArray() << "bad_utf16_no_bom.xlsx" << notUtf8 + "（而是UTF-16）" + again;

    // Drop-downs that do not take what kpxml writes itself: not the platform's template, not a
    // fault of the sales list.
    QTest::newRow("a drop-down on the serial")
        << QByteArray() << "bad_serial_list.xlsx"
        << "数电发票模板“%1”的工作表“1-发票基本信息”中“发票流水号”列有下拉列表，"
           "不是电子发票服务平台的批量开具模板"
            + again;
    QTest::newRow("是否含税 without 是")
        << QByteArray() << "bad_tax_included_list.xlsx"
        << "数电发票模板“%1”的工作表“1-发票基本信息”中“是否含税”列的下拉列表没有“是”，"
           "不是电子发票服务平台的批量开具模板"
            + again;
}

void EinvoiceTemplateTest::testRefusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fixture);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // Empty bytes select the fixture. The temporary made by toUtf8 lives until the end of the full
    // expression, so the pointer stays valid during the call.
    const QString path =
        bytes.isEmpty() ? templateFile(fixture.toUtf8().constData()) : writeTemp(dir, bytes);
    // An empty path means that writeTemp failed; stopping here keeps that from being reported as a
    // wrong message.
    QVERIFY(!path.isEmpty());
    // The path goes in with the separators of the system, since that is how the message shows it,
    // and the whole sentence must match.
    QCOMPARE(loadError(path), message.arg(QDir::toNativeSeparators(path)));
}

void EinvoiceTemplateTest::testUnreadableFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << "missing" << QStringLiteral("文件不存在");
    QTest::newRow("a folder") << "folder" << QStringLiteral("这是一个文件夹，不是文件");
    QTest::newRow("no read permission") << "unreadable" << QStringLiteral("没有读取权限");
}

// The clerk reads why in Chinese, whatever the system's own words, in one sentence: the window
// shows it when the template is picked, at the start for the kept one and at the export.
void EinvoiceTemplateTest::testUnreadableFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // For the kind "missing" nothing is created at this path; the other two kinds put a folder or
    // a file there.
    const QString path = dir.filePath(QStringLiteral("模板.xlsx"));
    if (kind == QLatin1StringView("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("模板.xlsx")));
    } else if (kind == QLatin1StringView("unreadable")) {
        QVERIFY(QFile::copy(templateFile("platform.xlsx"), path));
        // Setting the permissions to WriteOwner alone takes the read right away from everybody,
        // the owner included.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QFile probe(path);
        // Some accounts can open the file all the same, and the refusal could then not occur.
        // QSKIP leaves the test here, so it counts as skipped and not as failed.
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this account reads files without read permission (root, or Windows)");
    }
    // Passing both values in one arg call replaces the markers in a single pass, so a percent sign
    // in the path cannot be taken for the place of the reason.
    QCOMPARE(loadError(path),
             QStringLiteral("无法读取数电发票模板“%1”：%2。")
                 .arg(QDir::toNativeSeparators(path), reason));
}

// Uses Template::load, which accepts a workbook without this header; the refusal for missing
// columns comes from loadCheckedTemplate, covered by testPickNeedsEveryColumn.
void EinvoiceTemplateTest::testMissingHeaderGivesNoColumn()
{
    // Which headers an export needs is the export's business; the template only answers.
    const Template t = Template::load(templateFile("bad_missing_header.xlsx"));
    QCOMPARE(t.column(TemplateSheet::Invoices, u"发票类型"), nullptr);
    // The fixture has a differently worded header instead; finding it shows that the sheet was
    // read and that only the name asked for is absent.
    QVERIFY(t.column(TemplateSheet::Invoices, u"发票种类"));
}

void EinvoiceTemplateTest::testPickNeedsEveryColumn_data()
{
    QTest::addColumn<QStringList>("renamed"); // "sheet part|header"
    QTest::addColumn<QString>("missing");

    const auto invoice = [](InvoiceField f) { return headerOf(f).toString(); };
    const auto line = [](LineField f) { return headerOf(f).toString(); };
    // Runs over the values from 0 up to Count, so a field added before Count gets its own row
    // without a change here.
    for (int f = 0; f < int(InvoiceField::Count); ++f) {
        const QString header = invoice(InvoiceField(f));
        // The sheet number in front keeps row names apart when both sheets use the same header.
        // The header is passed as an argument, so a percent sign in it is not read as a format.
        QTest::addRow("1-%s", qPrintable(header))
            << QStringList{QStringLiteral("xl/worksheets/sheet1.xml|") + header}
            << QStringLiteral("工作表“1-发票基本信息”的“%1”").arg(header);
    }
    for (int f = 0; f < int(LineField::Count); ++f) {
        const QString header = line(LineField(f));
        QTest::addRow("2-%s", qPrintable(header))
            << QStringList{QStringLiteral("xl/worksheets/sheet6.xml|") + header}
            << QStringLiteral("工作表“2-发票明细信息”的“%1”").arg(header);
    }
    // Covers the joining of several gaps: columns of one sheet are separated by “、” and the two
    // sheets by “；”.
    QTest::newRow("one of each sheet")
        << QStringList{QStringLiteral("xl/worksheets/sheet1.xml|备注"),
                       QStringLiteral("xl/worksheets/sheet1.xml|收款人"),
                       QStringLiteral("xl/worksheets/sheet6.xml|折扣金额")}
        << QStringLiteral("工作表“1-发票基本信息”的“备注”、“收款人”；"
                          "工作表“2-发票明细信息”的“折扣金额”");
}

// A template that lacks a column kpxml fills is refused when it is picked, even where the value
// would be empty: the next export might need it.
void EinvoiceTemplateTest::testPickNeedsEveryColumn()
{
    QFETCH(QStringList, renamed);
    QFETCH(QString, missing);
    const QByteArray platform = kpxml::test::fileBytes(templateFile("platform.xlsx"));
    // Keyed by part name, so that several renamed headers of one sheet end up in a single changed
    // copy.
    std::map<std::string, QByteArray> parts;
    for (const QString &change : renamed) {
        // The text before the first bar is the part and everything after it the header.
        const std::string part = change.section(u'|', 0, 0).toStdString();
        const QByteArray header = change.section(u'|', 1).toUtf8();
        // The part is taken from the original only once; fetching it again for the next header
        // would drop the renames already made.
        if (!parts.count(part))
            parts[part] = kpxml::test::partOf(platform, part);
        // Anchored by the end of the opening tag and by the closing tag, so only a cell whose
        // complete text is this header matches, not one that merely contains it.
        const QByteArray cell = '>' + header + "</t>";
        // Without a match the workbook would stay unchanged and the test would fail later with a
        // misleading result.
        QVERIFY(parts[part].contains(cell));
        // For example, “备注” becomes “备注（旧）”: the column stays in place but can no longer be found
        // by its name.
        parts[part].replace(cell, QByteArray('>' + header + "（旧）</t>"));
    }
    QTemporaryDir dir;
    const QString path = writeTemp(dir, kpxml::test::withParts(platform, parts));
    QCOMPARE(
        loadError(path),
        QStringLiteral("数电发票模板“%1”缺少kpxml要填写的列：%2，请从电子发票服务平台重新下载。")
            .arg(QDir::toNativeSeparators(path), missing));
}

// Runs on QCoreApplication alone, so the tests need no display.
QTEST_GUILESS_MAIN(EinvoiceTemplateTest)
#include "einvoice_template_test.moc"
