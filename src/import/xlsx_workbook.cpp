// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/xlsx_workbook.h"

#include "import/date_format.h"
#include "import/xlsx_elements.h"
#include "import/xlsx_package.h"
#include "import/xlsx_values.h"
#include "model/error.h"

#include <QString>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <unordered_map>

namespace kpxml::xlsx {

namespace {

constexpr std::string_view MainNs[] = {
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "http://purl.oclc.org/ooxml/spreadsheetml/main",
};
// The relationship namespace of r:id attributes, and the base of the relationship types.
constexpr std::string_view RelationshipsNs[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships",
};

constexpr std::size_t MaxSheets = 65536;
constexpr std::size_t MaxCellFormats = 1'000'000;
constexpr std::size_t MaxSharedStrings = 16'000'000;

bool isRelationshipType(std::string_view type, std::string_view name)
{
    for (const auto ns : RelationshipsNs) {
        if (type.size() == ns.size() + 1 + name.size() && type.substr(0, ns.size()) == ns
            && type[ns.size()] == '/' && type.substr(ns.size() + 1) == name)
            return true;
    }
    return false;
}

// An xsd:unsignedInt attribute, or nothing when it is absent or invalid.
std::optional<std::uint32_t> unsignedAttribute(const char **atts, std::string_view name)
{
    const char *text = attribute(atts, name);
    return text ? parseUnsignedInt(text) : std::nullopt;
}

bool isTrue(const char *value)
{
    return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
}

class WorkbookHandler final : public XmlHandler
{
public:
    explicit WorkbookHandler(WorkbookInfo &info)
        : m_info(info)
    {
        for (const auto ns : RelationshipsNs)
            m_idNames.push_back(std::string(ns) + NamespaceSeparator + "id");
    }

    void startElement(const char *name, const char **atts) override
    {
        const char *local = spreadsheetLocalName(name);
        ++m_depth;
        if (m_depth == 1) {
            if (!local || std::strcmp(local, "workbook") != 0)
                throw Error(QStringLiteral("文件不是Excel工作簿（工作簿部件的内容不对）。"));
            m_isWorkbook = true;
            return;
        }
        if (!local)
            return;
        if (std::strcmp(local, "workbookPr") == 0) {
            m_info.date1904 = isTrue(attribute(atts, "date1904"));
        } else if (std::strcmp(local, "workbookView") == 0 && !m_sawView) {
            // Only the first window counts: it is the one the workbook opens with.
            m_sawView = true;
            m_activeTab = unsignedAttribute(atts, "activeTab").value_or(0);
        } else if (std::strcmp(local, "sheet") == 0) {
            if (m_info.sheets.size() >= MaxSheets)
                throw Error(QStringLiteral("工作簿的工作表过多。"));
            WorkbookInfo::SheetEntry entry;
            if (const char *n = attribute(atts, "name"))
                entry.name = n;
            for (const auto &idName : m_idNames) {
                if (const char *id = attribute(atts, idName))
                    entry.relationshipId = id;
            }
            m_info.sheets.push_back(std::move(entry));
        }
    }
    void endElement(const char *) override { --m_depth; }
    void characters(std::string_view) override { }

    void complete()
    {
        if (!m_isWorkbook)
            throw Error(QStringLiteral("文件不是Excel工作簿（工作簿部件为空）。"));
        if (m_info.sheets.empty())
            throw Error(QStringLiteral("工作簿中没有工作表。"));
        m_info.activeIndex = m_activeTab < m_info.sheets.size() ? m_activeTab : 0;
    }

private:
    WorkbookInfo &m_info;
    std::vector<std::string> m_idNames;
    std::size_t m_depth = 0;
    std::uint32_t m_activeTab = 0;
    bool m_sawView = false;
    bool m_isWorkbook = false;
};

class StylesHandler final : public XmlHandler
{
public:
    void startElement(const char *name, const char **atts) override
    {
        static constexpr std::pair<const char *, Element> Known[] = {{"numFmts", Element::NumFmts},
                                                                     {"numFmt", Element::NumFmt},
                                                                     {"cellXfs", Element::CellXfs},
                                                                     {"xf", Element::Xf}};
        const Element kind = elementKind(spreadsheetLocalName(name), Known);
        const Element parent = m_path.top();
        m_path.push(kind);
        if (kind == Element::NumFmt && parent == Element::NumFmts) {
            const auto id = unsignedAttribute(atts, "numFmtId");
            const char *code = attribute(atts, "formatCode");
            if (id && code && m_customDate.size() < MaxCellFormats)
                m_customDate[*id] = isDateFormatCode(QString::fromUtf8(code));
        } else if (kind == Element::Xf && parent == Element::CellXfs) {
            if (m_xfFormats.size() >= MaxCellFormats)
                throw Error(QStringLiteral("工作簿的单元格格式过多。"));
            m_xfFormats.push_back(unsignedAttribute(atts, "numFmtId").value_or(0));
        }
    }
    void endElement(const char *) override { m_path.pop(); }
    void characters(std::string_view) override { }

    std::vector<bool> dateStyles() const
    {
        std::vector<bool> out;
        out.reserve(m_xfFormats.size());
        for (const std::uint32_t id : m_xfFormats) {
            // A custom code given for a built-in id replaces the built-in format.
            const auto custom = m_customDate.find(id);
            out.push_back(custom != m_customDate.end() ? custom->second
                                                       : id < 256 && isBuiltinDateFormat(int(id)));
        }
        return out;
    }

private:
    enum class Element : std::uint8_t { Other, NumFmts, NumFmt, CellXfs, Xf };
    ElementStack<Element> m_path;
    std::unordered_map<std::uint32_t, bool> m_customDate;
    std::vector<std::uint32_t> m_xfFormats;
};

class SharedStringsHandler final : public XmlHandler
{
public:
    SharedStringsHandler(Sheet &sheet, std::vector<Sheet::TextRef> &out)
        : m_sheet(sheet)
        , m_out(out)
    {
    }

    void startElement(const char *name, const char **) override
    {
        static constexpr std::pair<const char *, Element> Known[] = {
            {"sst", Element::Sst}, {"si", Element::Si}, {"r", Element::Run}, {"t", Element::Text}};
        const Element kind = elementKind(spreadsheetLocalName(name), Known);
        m_path.push(kind);
        if (kind == Element::Si && m_path.is(1, Element::Sst)) {
            m_inItem = true;
            m_utf8.clear();
        } else if (m_inItem && kind == Element::Text
                   && (m_path.is(1, Element::Si)
                       || (m_path.is(1, Element::Run) && m_path.is(2, Element::Si)))) {
            // Phonetic runs (rPh) hold readings, not text of the cell: their t is not collected.
            m_collect = true;
        }
    }

    void endElement(const char *) override
    {
        if (m_path.is(0, Element::Text)) {
            m_collect = false;
        } else if (m_inItem && m_path.is(0, Element::Si) && m_path.is(1, Element::Sst)) {
            if (m_out.size() >= MaxSharedStrings)
                throw Error(QStringLiteral("工作簿的共享字符串过多。"));
            m_utf16.clear();
            appendDecodedText(m_utf8, m_utf16);
            m_out.push_back(
                m_sheet.addText(QStringView(m_utf16.data(), qsizetype(m_utf16.size()))));
            m_inItem = false;
        }
        m_path.pop();
    }

    void characters(std::string_view text) override
    {
        if (m_collect)
            m_utf8.append(text);
    }

private:
    Sheet &m_sheet;
    std::vector<Sheet::TextRef> &m_out;
    // Phonetic runs (rPh) are other elements: a t inside one is not below si or r directly.
    enum class Element : std::uint8_t { Other, Sst, Si, Run, Text };
    ElementStack<Element> m_path;
    std::string m_utf8;
    std::u16string m_utf16;
    bool m_inItem = false;
    bool m_collect = false;
};

const Relationship *findRelationship(const std::vector<Relationship> &rels, std::string_view type)
{
    for (const auto &rel : rels) {
        if (!rel.external && isRelationshipType(rel.type, type))
            return &rel;
    }
    return nullptr;
}

} // namespace

const char *spreadsheetLocalName(const char *name) noexcept
{
    for (const auto ns : MainNs) {
        if (const char *local = localNameIn(name, ns))
            return local;
    }
    return nullptr;
}

WorkbookParts locateParts(const Package &package, WorkbookInfo &info)
{
    WorkbookParts parts;
    const auto packageRels = package.relationships(std::string());
    const Relationship *office = findRelationship(packageRels, "officeDocument");
    if (!office)
        throw Error(QStringLiteral("文件不是Excel工作簿（压缩包中找不到工作簿部件）。"));
    parts.workbook = office->target;

    WorkbookHandler handler(info);
    package.parse(parts.workbook, handler, MaxPartBytes);
    handler.complete();

    const auto rels = package.relationships(parts.workbook);
    const auto &active = info.sheets[info.activeIndex];
    const QString sheetName = QString::fromStdString(active.name);
    const Relationship *sheetRel = nullptr;
    for (const auto &rel : rels) {
        if (!active.relationshipId.empty() && rel.id == active.relationshipId)
            sheetRel = &rel;
    }
    if (!sheetRel || sheetRel->external)
        throw Error(QStringLiteral("工作簿已损坏：找不到工作表“%1”的内容。").arg(sheetName));
    parts.sheet = sheetRel->target;

    if (const Relationship *sst = findRelationship(rels, "sharedStrings"))
        parts.sharedStrings = sst->target;
    if (const Relationship *styles = findRelationship(rels, "styles"))
        parts.styles = styles->target;
    return parts;
}

std::vector<bool> readDateStyles(const Package &package, const std::string &part)
{
    StylesHandler handler;
    package.parse(part, handler, MaxPartBytes);
    return handler.dateStyles();
}

std::vector<Sheet::TextRef> readSharedStrings(const Package &package, const std::string &part,
                                              Sheet &sheet)
{
    std::vector<Sheet::TextRef> out;
    SharedStringsHandler handler(sheet, out);
    package.parse(part, handler, MaxPartBytes);
    return out;
}

} // namespace kpxml::xlsx
