// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The workbook part of a SpreadsheetML package: where it is, its sheets in tab order with the
// part each one is in, the tab it opens on, its date system and its defined names. The workbook
// reader and the e-invoice template reader find them the same way.

#include "ooxml/guarded_xml_parser.h"
#include "ooxml/package.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kpxml::ooxml {

// SpreadsheetML comes in a transitional and a strict flavour with their own namespaces.
// The local name of a SpreadsheetML element, or nullptr for an element of another namespace.
const char *spreadsheetLocalName(const char *name) noexcept;

// Whether a relationship's type is `name` ("officeDocument", "sharedStrings") in the
// transitional or the strict relationship namespace; nothing else is taken for it.
bool isRelationshipType(std::string_view type, std::string_view name) noexcept;
// The first relationship of that type that points into the package, or nullptr.
const Relationship *findRelationship(const std::vector<Relationship> &relationships,
                                     std::string_view type) noexcept;

// The package's main part, when its relationships name one inside the package. The part itself
// may still be missing.
std::optional<std::string> workbookPartOf(const Package &package);

struct DefinedName
{
    QString name;
    std::optional<int> localSheet; // the index of the sheet it belongs to; none: the workbook's
    QString formula;
};

struct WorkbookContents
{
    struct Sheet
    {
        std::string name;
        std::string relationshipId;
        std::string part; // through the workbook's relationships; empty when they give none
    };
    std::vector<Sheet> sheets;   // in tab order
    std::size_t activeIndex = 0; // into sheets; 0 when the file names no valid tab
    bool date1904 = false;
    std::vector<DefinedName> definedNames;
    std::string sharedStringsPart; // empty when the workbook has none
    std::string stylesPart;        // empty when the workbook has none
};

// Reads the events of the workbook part into `out`. Throws kpxml::Error when the part's root is
// no workbook or it lists more sheets than any real workbook.
class WorkbookHandler final : public XmlHandler
{
public:
    explicit WorkbookHandler(WorkbookContents &out);

    void startElement(const char *name, const char **atts) override;
    void endElement(const char *name) override;
    void characters(std::string_view text) override;

    // After the parse: throws kpxml::Error when the part was empty or listed no sheet.
    void complete();

private:
    WorkbookContents &m_out;
    std::vector<std::string> m_idNames;
    std::size_t m_depth = 0;
    std::uint32_t m_activeTab = 0;
    bool m_sawView = false;
    bool m_isWorkbook = false;
    bool m_inName = false;
    DefinedName m_name;
    std::string m_formula;
};

// Fills in each sheet's part and the shared strings and styles parts from the relationships of
// the workbook part `workbookPart`.
void resolveWorkbookParts(const Package &package, const std::string &workbookPart,
                          WorkbookContents &contents);

} // namespace kpxml::ooxml
