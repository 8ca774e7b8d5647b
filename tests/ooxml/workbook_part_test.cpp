// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/error.h"
#include "ooxml/package.h"
#include "ooxml/workbook_part.h"
#include "ooxml/zip_writer.h"

#include <QTest>

#include <map>

using namespace kpxml;
using namespace kpxml::ooxml;

// Builds small zip packages in memory and follows the way from a package to the contents of its
// workbook. A relationship target is resolved to a part name, the package's officeDocument
// relationship leads to the workbook part, the workbook's XML fills a WorkbookContents, and the
// workbook's own relationships then supply the parts for sheets, shared strings and styles. The
// order matters there: parse with a WorkbookHandler, call complete(), then resolveWorkbookParts,
// which looks up the ids the parse collected. The helpers write the XML and the zip, so each test
// spells out only what it is about.
class WorkbookPartTest : public QObject
{
    Q_OBJECT

private slots:
    void testResolveTarget_data();
    void testResolveTarget();
    void testRelationshipTypes_data();
    void testRelationshipTypes();
    void testRelationships();
    void testWorkbookPart();
    void testWorkbookContents();
    void testWorkbookRefusals_data();
    void testWorkbookRefusals();
};

namespace {

const QByteArray MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// OOXML has two namespaces for the same relationship types, transitional above and strict here,
// and readers must accept either.
const QByteArray StrictRelNs = "http://purl.oclc.org/ooxml/officeDocument/relationships";
// The namespace of the elements in a .rels part. It resembles RelNs but is a different one, which
// appears in the Type values and on r:id.
const QByteArray PackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

QByteArray relationships(const QByteArray &entries)
{
    return "<Relationships xmlns=\"" + PackageRelNs + "\">" + entries + "</Relationships>";
}

// Values are inserted without escaping, so they must already be fit for an XML attribute. `more`
// follows the closing quote of Target directly and therefore has to begin with a blank.
QByteArray relationship(const QByteArray &id, const QByteArray &type, const QByteArray &target,
                        const QByteArray &more = {})
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"" + more
        + "/>";
}

// The map keeps part names unique and adds them in byte order, whatever order a test lists them
// in.
QByteArray packageOf(const std::map<std::string, QByteArray> &parts)
{
    ZipWriter zip;
    for (const auto &[name, data] : parts)
        zip.add(name, data);
    return zip.finish();
}

// The workbook part's events read into contents, as both readers do.
WorkbookContents contentsOf(const QByteArray &workbookXml)
{
    // The package holds no relationships and resolveWorkbookParts is not called, so this serves
    // only tests of what the workbook part itself says. An Error from parsing or from complete()
    // passes through to the caller.
    const Package package(packageOf({{"xl/workbook.xml", workbookXml}}));
    WorkbookContents contents;
    WorkbookHandler handler(contents);
    package.parse("xl/workbook.xml", handler, MaxPartBytes);
    handler.complete();
    return contents;
}

} // namespace

// Targets are URIs relative to the part's folder, or absolute in the package.
void WorkbookPartTest::testResolveTarget_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("part"); // "-": refused

    // An empty source stands for the package itself, so the target is relative to the root.
    QTest::newRow("package root") << QString() << QStringLiteral("xl/workbook.xml")
                                  << QStringLiteral("xl/workbook.xml");
    QTest::newRow("beside the source")
        << QStringLiteral("xl/workbook.xml") << QStringLiteral("worksheets/sheet1.xml")
        << QStringLiteral("xl/worksheets/sheet1.xml");
    QTest::newRow("absolute") << QStringLiteral("xl/workbook.xml")
                              << QStringLiteral("/xl/styles.xml")
                              << QStringLiteral("xl/styles.xml");
    // From the folder xl/worksheets, "." stays, ".." goes to xl, media is entered and left again,
    // and styles.xml lands in xl.
    QTest::newRow("up and dot") << QStringLiteral("xl/worksheets/sheet1.xml")
                                << QStringLiteral("./../media/../styles.xml")
                                << QStringLiteral("xl/styles.xml");
    QTest::newRow("percent-encoded")
        << QStringLiteral("xl/workbook.xml") << QStringLiteral("worksheets/sheet%201.xml")
        << QStringLiteral("xl/worksheets/sheet 1.xml");
    // %E6%B8%85 and %E5%8D%95 are the UTF-8 bytes of 清 and 单, so the escapes have to be decoded to
    // bytes before the name is read as text.
    QTest::newRow("non-ASCII") << QStringLiteral("xl/workbook.xml")
                               << QStringLiteral("worksheets/%E6%B8%85%E5%8D%95.xml")
                               << QStringLiteral("xl/worksheets/清单.xml");
    // The first ".." leads from xl to the root, and the second would leave the package.
    QTest::newRow("out of the package")
        << QStringLiteral("xl/workbook.xml") << QStringLiteral("../../secret.xml")
        << QStringLiteral("-");
}

void WorkbookPartTest::testResolveTarget()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, part);
    try {
        const std::string resolved = resolveTarget(source.toStdString(), target.toStdString());
        QCOMPARE(QString::fromStdString(resolved), part);
    } catch (const Error &e) {
        // Reached by a row that expects a part name, this comparison fails; a "-" row that does
        // not throw fails above, since no resolved name there is "-".
        QCOMPARE(QStringLiteral("-"), part);
        QVERIFY(e.message().contains(QStringLiteral("包外")));
    }
}

void WorkbookPartTest::testRelationshipTypes_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("isOfficeDocument");
    QTest::newRow("transitional") << RelNs + "/officeDocument" << true;
    QTest::newRow("strict") << StrictRelNs + "/officeDocument" << true;
    // The last segment is right, so only a check of the namespace refuses this.
    QTest::newRow("other namespace") << QByteArray("http://example.com/officeDocument") << false;
    QTest::newRow("bare name") << QByteArray("officeDocument") << false;
    // The wanted name is a prefix of this one, so a mere search for the text would accept it.
    QTest::newRow("longer name") << RelNs + "/officeDocuments" << false;
    QTest::newRow("case differs") << RelNs + "/officedocument" << false;
}

void WorkbookPartTest::testRelationshipTypes()
{
    QFETCH(QByteArray, type);
    QFETCH(bool, isOfficeDocument);
    QCOMPARE(isRelationshipType(type.toStdString(), "officeDocument"), isOfficeDocument);
}

// Relationships without an id, type or target are left out; external ones are kept unresolved.
void WorkbookPartTest::testRelationships()
{
    // The relationships of a part lie in a _rels folder beside it, under the part's name with
    // .rels added.
    const Package package(packageOf({
        {"xl/workbook.xml", "<x/>"},
        {"xl/_rels/workbook.xml.rels",
         relationships(relationship("rId1", RelNs + "/worksheet", "worksheets/sheet1.xml")
                       + relationship("rId2", RelNs + "/hyperlink", "https://example.com/a?b",
                                      " TargetMode=\"External\"")
                       + "<Relationship Id=\"rId3\" Target=\"x.xml\"/>")},
    }));
    const auto rels = package.relationships("xl/workbook.xml");
    // rId3 has no Type and is left out; the other two keep their order in the file, which the
    // indexes below rely on.
    QCOMPARE(rels.size(), std::size_t(2));
    QCOMPARE(rels[0].id, std::string("rId1"));
    QCOMPARE(rels[0].target, std::string("xl/worksheets/sheet1.xml"));
    QVERIFY(!rels[0].external);
    QVERIFY(rels[1].external);
    // An outside address is no part name, so the target is left empty and callers have to look at
    // `external` first.
    QVERIFY(rels[1].target.empty());
    // This package has no _rels/.rels, which gives an empty list and not an error.
    QVERIFY(package.relationships(std::string()).empty());
}

// The package's main part: the first internal officeDocument relationship of the package.
void WorkbookPartTest::testWorkbookPart()
{
    // The package contains nothing but its relationships, so the part name is returned without the
    // part having to exist.
    const auto partOf = [](const QByteArray &rels) {
        return workbookPartOf(Package(packageOf({{"_rels/.rels", relationships(rels)}})));
    };
    // The workbook may have any name and folder; the leading slash of an absolute target is
    // dropped.
    QCOMPARE(partOf(relationship("r", StrictRelNs + "/officeDocument", "/book/wb.xml")),
             std::optional<std::string>("book/wb.xml"));
    // The external relationship comes first and has the right type, yet the search must go on to
    // the second.
    QCOMPARE(partOf(relationship("r", RelNs + "/officeDocument", "https://example.com/wb.xml",
                                 " TargetMode=\"External\"")
                    + relationship("s", RelNs + "/officeDocument", "xl/workbook.xml")),
             std::optional<std::string>("xl/workbook.xml"));
    QCOMPARE(partOf(relationship("r", "http://example.com/officeDocument", "xl/workbook.xml")),
             std::nullopt);
    QCOMPARE(workbookPartOf(Package(packageOf({{"xl/workbook.xml", "<x/>"}}))), std::nullopt);
}

void WorkbookPartTest::testWorkbookContents()
{
    // The prefix x shows that elements are matched by namespace and not by their written name. The
    // other traps are blanks around activeTab, a second window with another tab, an id from a
    // foreign namespace and a defined name without a name.
    const QByteArray workbook = "<x:workbook xmlns:x=\"" + MainNs + "\" xmlns:r=\"" + RelNs
        + "\" xmlns:o=\"http://example.com/other\">"
          "<x:workbookPr date1904=\"true\"/>"
          "<x:bookViews><x:workbookView activeTab=\" 2 \"/><x:workbookView activeTab=\"0\"/>"
          "</x:bookViews><x:sheets>"
          "<x:sheet name=\"清单\" sheetId=\"1\" r:id=\"rId1\"/>"
          "<x:sheet name=\"外链\" sheetId=\"2\" r:id=\"rId2\"/>"
          "<x:sheet name=\"别处的id\" sheetId=\"3\" o:id=\"rId1\"/>"
          "</x:sheets><x:definedNames>"
          "<x:definedName name=\"zjlx\">sfzjlx!$A$1:$A$5</x:definedName>"
          "<x:definedName name=\"Local\" localSheetId=\"1\">\"是,否\"</x:definedName>"
          "<x:definedName name=\"\">dropped</x:definedName>"
          "</x:definedNames></x:workbook>";
    // rId5 stands before rId3 and ends in the same type name, so a lookup that ignored the
    // namespace would take other.xml as the shared strings.
    const Package package(packageOf({
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels",
         relationships(relationship("rId1", RelNs + "/worksheet", "worksheets/sheet1.xml")
                       + relationship("rId2", RelNs + "/worksheet", "https://example.com/s.xml",
                                      " TargetMode=\"External\"")
                       + relationship("rId5", "http://example.com/sharedStrings", "other.xml")
                       + relationship("rId3", StrictRelNs + "/sharedStrings", "sharedStrings.xml")
                       + relationship("rId4", RelNs + "/styles", "/xl/styles.xml"))},
    }));
    WorkbookContents contents;
    WorkbookHandler handler(contents);
    package.parse("xl/workbook.xml", handler, MaxPartBytes);
    handler.complete();
    // Comes last because it matches the relationship ids the parse stored with the sheets against
    // the package's relationships.
    resolveWorkbookParts(package, "xl/workbook.xml", contents);

    QCOMPARE(contents.sheets.size(), std::size_t(3));
    QCOMPARE(contents.sheets[0].name, std::string("清单"));
    QCOMPARE(contents.sheets[0].part, std::string("xl/worksheets/sheet1.xml"));
    // The id of an external sheet is kept even though no part belongs to it, and the sheet still
    // counts in the list, so indexes stay those of the workbook.
    QCOMPARE(contents.sheets[1].relationshipId, std::string("rId2"));
    QVERIFY(contents.sheets[1].part.empty()); // outside the package
    // An id attribute of another namespace is no relationship id.
    QVERIFY(contents.sheets[2].relationshipId.empty());
    QVERIFY(contents.sheets[2].part.empty());
    // Index 2 is the third and last sheet, so the value is still within range here.
    QCOMPARE(contents.activeIndex, std::size_t(2)); // the first window's tab
    QVERIFY(contents.date1904);
    QCOMPARE(contents.sharedStringsPart, std::string("xl/sharedStrings.xml"));
    QCOMPARE(contents.stylesPart, std::string("xl/styles.xml"));
    // Three names are written, and the one with an empty name is dropped.
    QCOMPARE(contents.definedNames.size(), std::size_t(2));
    QCOMPARE(contents.definedNames[0].name, QStringLiteral("zjlx"));
    // The formula is kept as text: neither the reference here nor the quoted list below is
    // interpreted.
    QCOMPARE(contents.definedNames[0].formula, QStringLiteral("sfzjlx!$A$1:$A$5"));
    // Without localSheetId the name applies to the whole workbook, which an empty optional keeps
    // apart from sheet 0.
    QCOMPARE(contents.definedNames[0].localSheet, std::nullopt);
    QCOMPARE(contents.definedNames[1].localSheet, std::optional<int>(1));
    QCOMPARE(contents.definedNames[1].formula, QStringLiteral("\"是,否\""));

    // A tab beyond the sheets opens the first.
    const auto plain = contentsOf("<workbook xmlns=\"" + MainNs
                                  + "\"><bookViews><workbookView activeTab=\"7\"/></bookViews>"
                                    "<sheets><sheet name=\"a\"/></sheets></workbook>");
    // Index 7 with a single sheet falls back to 0, so activeIndex can be used on the sheet list
    // directly.
    QCOMPARE(plain.activeIndex, std::size_t(0));
    QVERIFY(!plain.date1904);
}

void WorkbookPartTest::testWorkbookRefusals_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    // The namespace is right but the root element is not; the next row has the right element and
    // no namespace. Both must match.
    QTest::newRow("another root") << "<worksheet xmlns=\"" + MainNs
            + "\"/>" << QStringLiteral("文件不是Excel工作簿（工作簿部件的内容不对）。");
    QTest::newRow("root of no namespace")
        << QByteArray("<workbook><sheets><sheet name=\"a\"/></sheets></workbook>")
        << QStringLiteral("文件不是Excel工作簿（工作簿部件的内容不对）。");
    QTest::newRow("no sheets") << "<workbook xmlns=\"" + MainNs + "\"><sheets/></workbook>"
                               << QStringLiteral("工作簿中没有工作表。");
}

void WorkbookPartTest::testWorkbookRefusals()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    try {
        // The result is dropped, as only the error matters; if none comes, QFAIL ends the slot.
        contentsOf(xml);
        QFAIL("no refusal");
    } catch (const Error &e) {
        QCOMPARE(e.message(), message);
    }
}

// Generates a main without an application object, which these tests do not need. The .moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(WorkbookPartTest)
#include "workbook_part_test.moc"
