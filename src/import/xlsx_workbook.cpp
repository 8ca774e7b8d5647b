// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/xlsx_workbook.h"

#include "import/date_format.h"
#include "model/error.h"
#include "ooxml/cell_values.h"
#include "ooxml/element_stack.h"
#include "ooxml/package.h"
#include "ooxml/shared_strings.h"

#include <QString>

#include <cstring>
#include <optional>
#include <unordered_map>

namespace kpxml::xlsx {

namespace {

using namespace ooxml;

// Finds the parts of a workbook package and turns its styles and shared strings into vectors
// looked up by a cell's index. locateParts parses the workbook part into the caller's
// WorkbookContents, resolves the relationships and returns the part names, which the two readers
// then take. StylesHandler gathers formats during the parse and joins them into date flags
// afterwards.
constexpr std::size_t MaxCellFormats = 1'000'000;

// An xsd:unsignedInt attribute, or nothing when it is absent or invalid.
std::optional<std::uint32_t> unsignedAttribute(const char **atts, std::string_view name)
{
    const char *text = attribute(atts, name);
    return text ? parseUnsignedInt(text) : std::nullopt;
}

// Tracks the open elements so that numFmt and xf count only directly inside their containers:
// cellStyleXfs holds xf elements too, and counting those would shift the indexes cells use.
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
        // Read before the push, after which the top is this element itself. Unknown elements are
        // pushed as well, because endElement pops once for each.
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
            // The position here is the cell's style index, so an xf without a valid numFmtId still
            // takes a place, as format 0.
            m_xfFormats.push_back(unsignedAttribute(atts, "numFmtId").value_or(0));
        }
    }
    void endElement(const char *) override { m_path.pop(); }
    void characters(std::string_view) override { }

    // Call after the parse: joining the ids to their codes only then makes the result independent
    // of the order of numFmts and cellXfs.
    std::vector<bool> dateStyles() const
    {
        std::vector<bool> out;
        out.reserve(m_xfFormats.size());
        for (const std::uint32_t id : m_xfFormats) {
            // A custom code given for a built-in id replaces the built-in format.
            const auto custom = m_customDate.find(id);
            // Id 300 without a custom code gives false before the cast to int is reached.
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

} // namespace

WorkbookParts locateParts(const Package &package, WorkbookContents &info)
{
    WorkbookParts parts;
    const auto workbook = workbookPartOf(package);
    if (!workbook)
        throw Error(QStringLiteral("文件不是Excel工作簿（压缩包中找不到工作簿部件）。"));
    parts.workbook = *workbook;

    WorkbookHandler handler(info);
    package.parse(parts.workbook, handler, MaxPartBytes);
    handler.complete();

    resolveWorkbookParts(package, parts.workbook, info);
    const auto &active = info.sheets[info.activeIndex];
    // Only the active sheet must have a part; empty names for shared strings and styles are passed
    // on.
    if (active.part.empty())
        throw Error(QStringLiteral("工作簿已损坏：找不到工作表“%1”的内容。")
                        .arg(QString::fromStdString(active.name)));
    parts.sheet = active.part;
    parts.sharedStrings = info.sharedStringsPart;
    parts.styles = info.stylesPart;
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
    ooxml::readSharedStrings(package, part, [&](std::u16string_view text) {
        // Equal texts are not merged, since every text must keep its own index.
        out.push_back(sheet.addText(QStringView(text.data(), qsizetype(text.size()))));
    });
    return out;
}

} // namespace kpxml::xlsx
