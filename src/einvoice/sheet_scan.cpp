// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/sheet_scan.h"

#include "model/error.h"
#include "ooxml/cell_reference.h"
#include "ooxml/cell_values.h"
#include "ooxml/package.h"
#include "ooxml/positioned_xml.h"
#include "ooxml/workbook_part.h"

#include <cstring>

namespace kpxml::einvoice {

namespace {

using ooxml::anyLocalName;
using ooxml::CellRange;
using ooxml::PositionedXmlHandler;
using ooxml::TagSpan;

// More than any drop-down's source or any head could need; a part asking for more is hostile.
constexpr std::size_t MaxKeptCells = 200'000;

// A null `local` stands for an element outside the SpreadsheetML namespace and matches nothing, so
// callers can compare without checking first.
bool is(const char *local, const char *name)
{
    return local && std::strcmp(local, name) == 0;
}

// Turns the tag events of one worksheet into a SheetScan. While a cell or a validation is open,
// its events go to the InCell or InValidation methods, so nothing nested there is taken for a row,
// column or cell of the sheet.
class SheetScanHandler final : public PositionedXmlHandler
{
public:
    SheetScanHandler(const QByteArray &xml, const std::string &partName,
                     const std::vector<QString> &sharedStrings, const ScanRequest &request,
                     SheetScan &out)
        : m_xml(xml)
        , m_part(partName)
        , m_shared(sharedStrings)
        , m_request(request)
        , m_out(out)
    {
    }

    void startElement(const char *name, const char **atts, TagSpan span) override
    {
        const char *local = ooxml::spreadsheetLocalName(name);
        // Counted before any test here, and taken back before any test in endElement. A start
        // therefore sees its own depth (worksheet 1, sheetData 2, row 3), while an end sees its
        // parent's: sheetData closes at depth 1.
        ++m_depth;
        if (m_depth == 1) {
            if (!is(local, "worksheet"))
                throw Error(QStringLiteral("部件%1不是工作表").arg(ooxml::partLabel(m_part)));
            // The earliest legal place, directly behind the worksheet's start tag. A sheetPr
            // element moves it further on when it closes.
            m_out.dimensionInsertAt = span.end;
            return;
        }
        if (m_inCell) {
            startInCell(local);
            return;
        }
        if (m_inValidation) {
            startInValidation(name);
            return;
        }
        if (!local) {
            // The drop-downs of the extension list (namespace x14) come in their own namespace.
            if (is(anyLocalName(name), "dataValidation"))
                startValidation(atts);
            return;
        }
        // Only direct children of the worksheet count, which keeps the two places the writer edits
        // from lying inside one another.
        if (m_depth == 2) {
            if (is(local, "dimension")) {
                m_out.dimensionBegin = span.begin;
                m_dimensionStartEnd = span.end;
            } else if (is(local, "sheetData"))
                startSheetData(span);
        }
        if (is(local, "row") && m_inSheetData) {
            // The writer cuts the part between rows: a row inside another element would leave
            // that element open.
            if (m_depth != 3)
                throw Error(QStringLiteral("工作表部件%1的行（row）嵌套在其他元素之内")
                                .arg(ooxml::partLabel(m_part)));
            startRow(atts, span);
        } else if (is(local, "c") && m_inSheetData && m_inRow)
            startCell(atts);
        else if (is(local, "col"))
            addColumnStyle(atts);
        else if (is(local, "dataValidation"))
            startValidation(atts);
    }

    void endElement(const char *name, TagSpan span) override
    {
        const char *local = ooxml::spreadsheetLocalName(name);
        --m_depth;
        if (m_inCell) {
            endInCell(local);
            return;
        }
        if (m_inValidation) {
            endInValidation(name);
            return;
        }
        if (m_depth == 1 && is(local, "dimension")) {
            // The end event of an empty-element tag may carry no bytes of its own, so the end
            // never falls short of where the start tag ended.
            m_out.dimensionEnd = std::max(span.end, m_dimensionStartEnd);
        } else if (m_depth == 1 && is(local, "sheetPr") && !m_sheetDataSeen) {
            // A missing used range goes after the sheet's properties, before the rows.
            m_out.dimensionInsertAt = std::max(span.end, m_out.dimensionInsertAt);
        } else if (m_depth == 1 && is(local, "sheetData")) {
            endSheetData(span);
        } else if (is(local, "row")) {
            m_inRow = false;
        }
    }

    void characters(std::string_view text) override
    {
        // The parser may deliver one text in several pieces, so they are appended. Text outside
        // the wanted elements, such as line breaks between rows, is dropped.
        if (m_collect)
            m_text.append(text);
    }

private:
    bool filled() const { return m_request.firstDataRow >= 0; }

    void startSheetData(TagSpan span)
    {
        m_inSheetData = true;
        m_sheetDataSeen = true;
        // Everything after the "<": for "<x:sheetData>" the colon is at 1 and the name at 2, so
        // the prefix is "x:". A colon behind the name belongs to an attribute and is ignored.
        m_sheetDataStart = span;
        // The prefix the part gives SpreadsheetML elements, for the rows the writer adds.
        const QByteArray tag = m_xml.mid(span.begin + 1, span.end - span.begin - 1);
        const qsizetype colon = tag.indexOf(':');
        const qsizetype nameEnd = tag.indexOf("sheetData");
        if (colon >= 0 && colon < nameEnd)
            m_out.prefix = tag.first(colon + 1);
        // Negative means that no row at or below the first data row has been met yet; startRow and
        // endSheetData test for it.
        m_out.rowsEnd = -1;
    }

    void endSheetData(TagSpan span)
    {
        m_inSheetData = false;
        if (span.begin == span.end || span.begin == m_sheetDataStart.begin) {
            // "<sheetData/>": nothing inside; the writer writes the element itself.
            m_out.sheetDataEmptyTag = true;
            m_out.rowsEnd = m_sheetDataStart.begin;
            m_out.tailBegin = m_sheetDataStart.end;
            return;
        }
        // With only head rows, new ones go right before the closing tag. Otherwise the bytes from
        // rowsEnd to tailBegin are the template's own data rows, which the writer replaces: with a
        // data row at byte 900 and the closing tag at 1500, bytes 900 to 1499 go.
        if (m_out.rowsEnd < 0)
            m_out.rowsEnd = span.begin;
        m_out.tailBegin = span.begin;
    }

    void startRow(const char **atts, TagSpan span)
    {
        // A row without a number follows the one before it; as m_row starts at -1, the first such
        // row is 0. The number counts from 0, hence the + 1 in the message below. A repeated
        // number is refused like a descending one.
        const char *r = ooxml::attribute(atts, "r");
        const auto number = r ? ooxml::parseRowNumber(r) : std::optional<int>(m_row + 1);
        if (!number)
            throw Error(QStringLiteral("工作表部件%1的行号“%2”无效")
                            .arg(ooxml::partLabel(m_part), QString::fromUtf8(r)));
        // Rows stand in ascending order; the writer relies on it to keep the head rows whole.
        if (*number <= m_row)
            throw Error(QStringLiteral("工作表部件%1的第%2行不在顺序位置上")
                            .arg(ooxml::partLabel(m_part))
                            .arg(*number + 1));
        m_row = *number;
        m_col = -1;
        m_inRow = true;
        // The first row at or past the limit fixes the place, even if it is empty or the limit row
        // itself is absent: with firstDataRow 3 and rows 0, 1, 2 and 5, it is the start of row 5.
        if (filled() && m_row >= m_request.firstDataRow && m_out.rowsEnd < 0)
            m_out.rowsEnd = span.begin;
    }

    void startCell(const char **atts)
    {
        // A cell without a reference stands right of the previous one: after column 2 comes 3, and
        // the first in a row is 0 because startRow resets m_col to -1.
        const char *r = ooxml::attribute(atts, "r");
        if (r) {
            const auto place = ooxml::parseCellRef(r);
            if (!place)
                throw Error(QStringLiteral("工作表部件%1的单元格位置“%2”无效")
                                .arg(ooxml::partLabel(m_part), QString::fromUtf8(r)));
            m_col = place->col;
        } else {
            ++m_col;
        }
        const char *t = ooxml::attribute(atts, "t");
        m_cellType = t ? t : "n";
        m_inCell = true;
        m_cellDepth = m_depth;
        m_hasContent = false;
        m_text.clear();
        m_textParts = 0;
    }

    void startInCell(const char *local)
    {
        if (!local) {
            // Counts every open foreign element, so that SpreadsheetML names nested inside one are
            // not collected. endInCell counts down in the same way.
            ++m_foreignDepth;
            return;
        }
        if (is(local, "rPh")) {
            ++m_phoneticDepth; // the reading aid of East Asian texts is no part of the text
        } else if (is(local, "f")) {
            // A formula makes the cell count as content even when no result is stored with it.
            m_hasContent = true;
        } else if (m_phoneticDepth == 0 && m_foreignDepth == 0
                   && (is(local, "v") || (is(local, "t") && m_depth > m_cellDepth + 1))) {
            // A `t` counts only below a direct child of the cell: with the cell at depth 4, is/t
            // is at 6 and is/r/t at 7. The text is not cleared between runs, so "ab" and "cd" join
            // to "abcd".
            m_collect = true;
            ++m_textParts;
        }
    }

    void endInCell(const char *local)
    {
        // The depth is already reduced, so only the cell's own end falls below m_cellDepth: a cell
        // at depth 4 ends at 3, its child at 4.
        if (m_depth < m_cellDepth) {
            m_inCell = false;
            m_collect = false;
            endCell();
            return;
        }
        if (!local)
            --m_foreignDepth;
        else if (is(local, "rPh"))
            --m_phoneticDepth;
        else if (is(local, "v") || is(local, "t"))
            m_collect = false;
    }

    void endCell()
    {
        QString text;
        if (m_textParts > 0) {
            if (m_cellType == "s") {
                // For type "s" the text is an index into the shared strings. One that does not
                // parse or lies past the table leaves the text empty instead of failing the scan.
                const auto index = ooxml::parseUnsignedInt(m_text);
                if (index && *index < m_shared.size())
                    text = m_shared[*index];
            } else {
                std::u16string decoded;
                ooxml::appendDecodedText(m_text, decoded);
                text = QString::fromStdU16String(decoded);
            }
        }
        if (!text.isEmpty())
            m_hasContent = true;
        // Empty cells count too, since styled head cells without text still belong to the used
        // range.
        if (filled() && m_row < m_request.firstDataRow) {
            m_out.lastHeadRow = std::max(m_out.lastHeadRow, m_row);
            m_out.lastHeadCol = std::max(m_out.lastHeadCol, m_col);
        }
        // Content in the data rows is only noted, never stored: the return comes before the `keep`
        // ranges are looked at. Rows ascend, so the first hit is the topmost.
        if (filled() && m_row >= m_request.firstDataRow && m_hasContent) {
            if (!m_out.firstDataRow)
                m_out.firstDataRow = m_row;
            return;
        }
        if (text.isEmpty())
            return;
        // Head texts are kept without being asked for. On a sheet that is not filled, only the
        // requested ranges decide.
        bool keep = filled() && m_row < m_request.firstDataRow;
        for (const CellRange &range : m_request.keep)
            keep = keep || range.contains(m_row, m_col);
        if (!keep)
            return;
        if (m_out.texts.size() >= MaxKeptCells)
            throw Error(
                QStringLiteral("工作表部件%1的下拉列表来源过大").arg(ooxml::partLabel(m_part)));
        m_out.texts[{m_row, m_col}] = text;
    }

    void addColumnStyle(const char **atts)
    {
        const char *min = ooxml::attribute(atts, "min");
        const char *max = ooxml::attribute(atts, "max");
        const char *style = ooxml::attribute(atts, "style");
        // A missing or invalid number reads as one that is out of range.
        constexpr std::uint32_t Invalid = 0;
        const std::uint32_t first = min ? ooxml::parseUnsignedInt(min).value_or(Invalid) : Invalid;
        const std::uint32_t last = max ? ooxml::parseUnsignedInt(max).value_or(Invalid) : Invalid;
        // 65536 is one past the highest style accepted, so a missing or unreadable style drops the
        // whole entry in the test below.
        const std::uint32_t s = style ? ooxml::parseUnsignedInt(style).value_or(65536) : 65536;
        if (first < 1 || last < first || s > 65535)
            return;
        constexpr auto MaxCol = static_cast<std::uint32_t>(ooxml::MaxColumns);
        // Columns count from 1 in the part and from 0 here: min 2 and max 4 become 1 to 3. Numbers
        // beyond the sheet's width are cut to its last column.
        m_out.columnStyles.push_back({static_cast<int>(std::min(first, MaxCol)) - 1,
                                      static_cast<int>(std::min(last, MaxCol)) - 1,
                                      static_cast<int>(s)});
    }

    // Drop-downs come as <dataValidation type="list" sqref="…"><formula1>…</formula1>, or in the
    // extension list as <x14:dataValidation type="list"><x14:formula1><xm:f>…</xm:f>
    // </x14:formula1><xm:sqref>…</xm:sqref>, as newer spreadsheet programs write them.
    void startValidation(const char **atts)
    {
        const char *type = ooxml::attribute(atts, "type");
        m_inValidation = true;
        m_validationDepth = m_depth;
        // Other types are still followed to their end, so their child elements stay out of the
        // sheet's own handling, but they yield no entry.
        m_validationIsList = type && std::strcmp(type, "list") == 0;
        const char *sqref = ooxml::attribute(atts, "sqref");
        // Holds the attribute of the plain form. In the extension form the sqref element
        // overwrites it later.
        m_sqref = sqref ? sqref : "";
        m_formula.clear();
    }

    void startInValidation(const char *name)
    {
        const char *local = anyLocalName(name);
        // Collecting stays on until formula1 closes, so the text of an xm:f inside it is picked up
        // without being named here.
        if (is(local, "formula1") || is(local, "sqref")) {
            m_collect = true;
            m_text.clear();
        }
    }

    void endInValidation(const char *name)
    {
        if (m_depth < m_validationDepth) {
            m_inValidation = false;
            // Evaluated only at the validation's own end, because the ranges may come after the
            // formula. An entry lacking either the ranges or the source is dropped.
            if (m_validationIsList && filled()) {
                ListValidation v;
                v.ranges = ooxml::parseRangeList(QString::fromUtf8(m_sqref));
                v.source = QString::fromUtf8(m_formula).trimmed();
                if (!v.ranges.empty() && !v.source.isEmpty())
                    m_out.listValidations.push_back(std::move(v));
            }
            return;
        }
        const char *local = anyLocalName(name);
        if (is(local, "formula1")) {
            m_formula = m_text;
            m_collect = false;
        } else if (is(local, "sqref")) {
            m_sqref = m_text;
            m_collect = false;
        }
    }

    const QByteArray &m_xml;
    const std::string &m_part;
    const std::vector<QString> &m_shared;
    const ScanRequest &m_request;
    SheetScan &m_out;

    std::size_t m_depth = 0;
    qsizetype m_dimensionStartEnd = -1;
    TagSpan m_sheetDataStart;
    bool m_inSheetData = false;
    bool m_sheetDataSeen = false;
    bool m_inRow = false;
    int m_row = -1;
    int m_col = -1;

    bool m_inCell = false;
    std::size_t m_cellDepth = 0;
    std::string m_cellType;
    // Set by a formula or a non-empty text; it decides whether a cell in the data rows counts as
    // data.
    bool m_hasContent = false;
    int m_textParts = 0;
    int m_phoneticDepth = 0;
    int m_foreignDepth = 0;

    bool m_inValidation = false;
    std::size_t m_validationDepth = 0;
    bool m_validationIsList = false;
    std::string m_sqref;
    std::string m_formula;

    // Shared by cells and validations along with m_text. That works because only one of the two
    // modes can be open at a time.
    bool m_collect = false;
    std::string m_text;
};

} // namespace

SheetScan scanSheet(const QByteArray &xml, const std::string &partName,
                    const std::vector<QString> &sharedStrings, const ScanRequest &request)
{
    SheetScan out;
    // The handler keeps references to all its arguments, so they must outlive the parse. It fills
    // `out` as it goes, and an error thrown midway discards the result.
    SheetScanHandler handler(xml, partName, sharedStrings, request, out);
    ooxml::parsePositioned(xml, partName, handler);
    // tailBegin is set only when a sheetData directly under the worksheet closes. A sheet read
    // just for a list's source may lack one, as nothing is written to it.
    if (request.firstDataRow >= 0 && out.tailBegin < 0)
        throw Error(
            QStringLiteral("工作表部件%1没有数据区（sheetData）").arg(ooxml::partLabel(partName)));
    // A dimension without a usable end is treated as absent, so the writer inserts one at
    // dimensionInsertAt instead of replacing a reversed range of bytes.
    if (out.dimensionBegin >= 0 && out.dimensionEnd < out.dimensionBegin)
        out.dimensionBegin = -1;
    return out;
}

} // namespace kpxml::einvoice
