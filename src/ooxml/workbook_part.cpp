// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ooxml/workbook_part.h"

#include "model/error.h"
#include "ooxml/cell_values.h"

#include <cstring>
#include <unordered_map>

namespace kpxml::ooxml {

namespace {

// Finds the workbook part, reads its sheets and defined names, and links them to other parts. The
// steps build on each other: workbookPartOf() gives the part to parse, WorkbookHandler fills a
// WorkbookContents from its events, and complete() then checks the result and settles the active
// tab. resolveWorkbookParts() comes after the parse, because it looks up the relationship ids that
// the handler stored with the sheets.
constexpr std::string_view MainNs[] = {
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "http://purl.oclc.org/ooxml/spreadsheetml/main",
};
// The relationship namespace of r:id attributes, and the base of the relationship types.
constexpr std::string_view RelationshipsNs[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships",
};

// The 65536th sheet is still taken and the next one throws, so sheet indexes end at 65535, the
// same bound as MaxLocalSheet.
constexpr std::size_t MaxSheets = 65536;
// A defined name's localSheetId beyond this names no sheet.
constexpr std::uint32_t MaxLocalSheet = 65535;

// Exactly "1" and "true" count; a missing attribute (null) or "TRUE" is false.
bool isTrue(const char *value)
{
    return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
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

bool isRelationshipType(std::string_view type, std::string_view name) noexcept
{
    for (const auto ns : RelationshipsNs) {
        // The size is compared first: it ensures that the index and the second substr stay inside
        // `type`, where a throw would end the program in this noexcept function. It also makes the
        // match exact, so a type ending in "/stylesExtra" is not "styles".
        if (type.size() == ns.size() + 1 + name.size() && type.substr(0, ns.size()) == ns
            && type[ns.size()] == '/' && type.substr(ns.size() + 1) == name)
            return true;
    }
    return false;
}

// The result points into `relationships` and is valid only while that vector lives unchanged.
const Relationship *findRelationship(const std::vector<Relationship> &relationships,
                                     std::string_view type) noexcept
{
    for (const auto &rel : relationships) {
        if (!rel.external && isRelationshipType(rel.type, type))
            return &rel;
    }
    return nullptr;
}

std::optional<std::string> workbookPartOf(const Package &package)
{
    // The empty part name asks for the relationships of the package itself. The target is returned
    // as a string of its own because `rels` ends with this function.
    const auto rels = package.relationships(std::string());
    if (const Relationship *office = findRelationship(rels, "officeDocument"))
        return office->target;
    return std::nullopt;
}

WorkbookHandler::WorkbookHandler(WorkbookContents &out)
    : m_out(out)
{
    // The full attribute names, one for each relationship namespace, are built once here because
    // they are looked up for every sheet.
    for (const auto ns : RelationshipsNs)
        m_idNames.push_back(std::string(ns) + NamespaceSeparator + "id");
}

void WorkbookHandler::startElement(const char *name, const char **atts)
{
    const char *local = spreadsheetLocalName(name);
    // Counted before elements of other namespaces are left, because endElement() counts down for
    // every element.
    ++m_depth;
    if (m_depth == 1) {
        if (!local || std::strcmp(local, "workbook") != 0)
            throw Error(QStringLiteral("文件不是Excel工作簿（工作簿部件的内容不对）。"));
        m_isWorkbook = true;
        return;
    }
    if (!local)
        return;
    // Below the root an element is recognised by its name alone, whatever its parent is.
    if (std::strcmp(local, "workbookPr") == 0) {
        m_out.date1904 = isTrue(attribute(atts, "date1904"));
    } else if (std::strcmp(local, "workbookView") == 0 && !m_sawView) {
        // Only the first window counts: it is the one the workbook opens with.
        m_sawView = true;
        const char *tab = attribute(atts, "activeTab");
        // A missing or unreadable number gives the first tab. Whether the tab exists is checked in
        // complete(), when all sheets are known.
        m_activeTab = tab ? parseUnsignedInt(tab).value_or(0) : 0;
    } else if (std::strcmp(local, "sheet") == 0) {
        if (m_out.sheets.size() >= MaxSheets)
            throw Error(QStringLiteral("工作簿的工作表过多。"));
        WorkbookContents::Sheet entry;
        if (const char *n = attribute(atts, "name"))
            entry.name = n;
        for (const auto &idName : m_idNames) {
            if (const char *id = attribute(atts, idName))
                entry.relationshipId = id;
        }
        // A sheet without a name or an id is kept as well: activeTab and localSheetId count
        // positions in this list.
        m_out.sheets.push_back(std::move(entry));
    } else if (std::strcmp(local, "definedName") == 0) {
        const char *n = attribute(atts, "name");
        const char *localSheet = attribute(atts, "localSheetId");
        m_name.name = QString::fromUtf8(n ? n : "");
        // m_name is reused, so the sheet of the previous defined name has to be cleared.
        m_name.localSheet = std::nullopt;
        if (localSheet) {
            // The bound also keeps the cast to int in range. An id that fails leaves the name
            // without a sheet.
            if (const auto id = parseUnsignedInt(localSheet); id && *id <= MaxLocalSheet)
                m_name.localSheet = static_cast<int>(*id);
        }
        m_inName = true;
        m_formula.clear();
    }
}

void WorkbookHandler::endElement(const char *name)
{
    --m_depth;
    if (!m_inName)
        return;
    const char *local = spreadsheetLocalName(name);
    if (local && std::strcmp(local, "definedName") == 0) {
        m_inName = false;
        // A definedName without a name is dropped, its formula with it.
        if (!m_name.name.isEmpty()) {
            m_name.formula = QString::fromUtf8(m_formula);
            m_out.definedNames.push_back(m_name);
        }
    }
}

void WorkbookHandler::characters(std::string_view text)
{
    if (m_inName)
        m_formula.append(text);
}

void WorkbookHandler::complete()
{
    // Still false only when no root element was seen, since a wrong root has already thrown in
    // startElement().
    if (!m_isWorkbook)
        throw Error(QStringLiteral("文件不是Excel工作簿（工作簿部件为空）。"));
    if (m_out.sheets.empty())
        throw Error(QStringLiteral("工作簿中没有工作表。"));
    // With three sheets an activeTab of 2 is kept, while 3 falls back to 0.
    m_out.activeIndex = m_activeTab < m_out.sheets.size() ? m_activeTab : 0;
}

void resolveWorkbookParts(const Package &package, const std::string &workbookPart,
                          WorkbookContents &contents)
{
    // Must outlive byId, which holds views of the ids and pointers to the entries in this list.
    const auto rels = package.relationships(workbookPart);
    // The last relationship of an id counts; one that leaves the package gives no part.
    std::unordered_map<std::string_view, const Relationship *> byId;
    for (const auto &rel : rels)
        byId[rel.id] = &rel;
    for (auto &sheet : contents.sheets) {
        const auto found = byId.find(sheet.relationshipId);
        if (!sheet.relationshipId.empty() && found != byId.end() && !found->second->external)
            sheet.part = found->second->target;
    }
    if (const Relationship *sst = findRelationship(rels, "sharedStrings"))
        contents.sharedStringsPart = sst->target;
    if (const Relationship *styles = findRelationship(rels, "styles"))
        contents.stylesPart = styles->target;
}

} // namespace kpxml::ooxml
