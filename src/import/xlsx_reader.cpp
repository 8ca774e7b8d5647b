// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/xlsx_reader.h"

#include "import/date_serial.h"
#include "import/sheet.h"
#include "import/xlsx_workbook.h"
#include "model/error.h"
#include "ooxml/cell_reference.h"
#include "ooxml/cell_values.h"
#include "ooxml/element_stack.h"
#include "ooxml/package.h"
#include "ooxml/workbook_part.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kpxml {

namespace {

using namespace ooxml;
using xlsx::locateParts;
using xlsx::readDateStyles;
using xlsx::readSharedStrings;
using xlsx::WorkbookParts;

// The sheet part is streamed, so its size costs time, not memory; the cap bounds the time.
constexpr std::uint64_t MaxSheetBytes = 2ull * 1024 * 1024 * 1024;

// The role of an open element, as startElement judges it from its parent. Content under an element
// marked Other also becomes Other, except sheetData directly under the root, so unknown markup
// hides whatever it wraps.
enum class Element : std::uint8_t {
    Other,
    SheetData,
    Row,
    Cell,
    Value,
    Formula,
    Inline,
    Run,
    Text
};

// How endCell must interpret the stored text, chosen by the cell's t attribute. Date is a date
// written out as text; a date stored as a serial number arrives as Number and is recognised by its
// style.
enum class CellType : std::uint8_t { Number, Shared, Inline, FormulaText, Boolean, Error, Date };

// Streams the worksheet part into the Sheet. Per cell it keeps only a few flags and reuses its
// text buffers, so a sheet of a million cells makes no allocation per cell for numbers.
class WorksheetHandler final : public XmlHandler
{
public:
    // The two vectors are held by reference and must outlive the handler. The text references in
    // sharedStrings must belong to this same sheet, because endCell hands them back to it
    // unchanged.
    WorksheetHandler(Sheet &sheet, const std::vector<Sheet::TextRef> &sharedStrings,
                     const std::vector<bool> &dateStyles, bool date1904)
        : m_sheet(sheet)
        , m_shared(sharedStrings)
        , m_dateStyles(dateStyles)
        , m_date1904(date1904)
    {
        m_value.reserve(64);
    }

    // Pushes exactly one entry per start tag, whatever the element is, so that the pop in
    // endElement stays in step with the nesting.
    void startElement(const char *name, const char **atts) override
    {
        const char *local = spreadsheetLocalName(name);
        // An empty stack means this is the root element. Its name tells a worksheet from other
        // kinds of sheet before any cell is read.
        if (m_stack.empty()) {
            m_stack.push(Element::Other);
            if (!local || std::strcmp(local, "worksheet") != 0)
                throw Error(
                    QStringLiteral("当前活动的工作表不是数据工作表（可能是图表），无法读取。"));
            return;
        }
        const Element parent = m_stack.top();
        Element kind = Element::Other;
        if (local) {
            switch (parent) {
            case Element::Other:
                // Unknown elements are Other as well, so the parent alone would not do: depth 1
                // means that just the root is open, and a sheetData nested deeper is ignored.
                if (m_stack.depth() == 1 && std::strcmp(local, "sheetData") == 0)
                    kind = Element::SheetData;
                break;
            case Element::SheetData:
                if (std::strcmp(local, "row") == 0) {
                    kind = Element::Row;
                    startRow(atts);
                }
                break;
            case Element::Row:
                if (std::strcmp(local, "c") == 0) {
                    kind = Element::Cell;
                    startCell(atts);
                }
                break;
            case Element::Cell:
                if (std::strcmp(local, "v") == 0) {
                    kind = Element::Value;
                    // The buffer is emptied here and not in startCell, so after a cell without <v>
                    // it still holds an earlier cell's text. Test m_hasValue before using m_value.
                    m_hasValue = true;
                    m_value.clear();
                } else if (std::strcmp(local, "f") == 0) {
                    kind = Element::Formula;
                    // The formula's text is not collected. The flag alone matters: it lets endCell
                    // tell a formula without a result from an empty cell.
                    m_hasFormula = true;
                } else if (std::strcmp(local, "is") == 0) {
                    kind = Element::Inline;
                    m_hasInline = true;
                    // Cleared once per <is>, not per <t>, so the texts of several runs add up to
                    // one string.
                    m_inline.clear();
                }
                break;
            case Element::Inline:
                // Runs of rich text are joined; phonetic runs (rPh) are readings and are skipped.
                if (std::strcmp(local, "t") == 0)
                    kind = Element::Text;
                else if (std::strcmp(local, "r") == 0)
                    kind = Element::Run;
                break;
            case Element::Run:
                if (std::strcmp(local, "t") == 0)
                    kind = Element::Text;
                break;
            default:
                break;
            }
        }
        m_stack.push(kind);
    }

    // A cell is stored at its end tag, when its value, formula and inline text have all been seen.
    void endElement(const char *) override
    {
        const Element kind = m_stack.top();
        m_stack.pop();
        if (kind == Element::Cell)
            endCell();
    }

    // Appends instead of assigning, since an XML parser may deliver one text in several pieces.
    // Text in elements of other kinds, formulas included, is dropped.
    void characters(std::string_view text) override
    {
        const Element kind = m_stack.top();
        if (kind == Element::Value)
            m_value.append(text);
        else if (kind == Element::Text)
            m_inline.append(text);
    }

private:
    void startRow(const char **atts)
    {
        const char *r = attribute(atts, "r");
        if (r) {
            // The range is checked while the number is still unsigned, so the conversion to int
            // below cannot overflow.
            const auto row = parseUnsignedInt(r);
            if (!row || *row < 1 || *row > std::uint32_t(Sheet::MaxRows))
                throw Error(
                    QStringLiteral("工作表已损坏：行号“%1”无效。").arg(QString::fromUtf8(r)));
            // Rows count from 1 in the file and from 0 here: r="5" gives m_row 4.
            m_row = static_cast<int>(*row) - 1;
        } else {
            // A row without a number follows the previous one.
            ++m_row;
        }
        // One before the first column, so that a first cell without a reference is counted on to
        // column 0.
        m_col = -1;
    }

    void startCell(const char **atts)
    {
        m_type = CellType::Number;
        m_style = 0;
        m_hasValue = m_hasFormula = m_hasInline = false;
        const char *ref = nullptr;
        const char *type = nullptr;
        for (const char **a = atts; *a; a += 2) {
            const char *n = a[0];
            // The attributes wanted here have one-letter names, so longer ones are passed over.
            // Testing for an empty name first keeps n[1] inside the string.
            if (n[0] == '\0' || n[1] != '\0')
                continue;
            if (n[0] == 'r')
                ref = a[1];
            else if (n[0] == 't')
                type = a[1];
            else if (n[0] == 's')
                m_style = parseUnsignedInt(a[1]).value_or(0); // not a number: the default style
        }
        if (ref) {
            const auto place = parseCellRef(ref);
            if (!place)
                throw Error(QStringLiteral("工作表已损坏：单元格位置“%1”无效。")
                                .arg(QString::fromUtf8(ref)));
            // The cell's own reference wins over the row element's number, and later cells or rows
            // without a number count on from it.
            m_row = place->row;
            m_col = place->col;
        } else {
            // A cell without a reference follows the previous one in its row.
            ++m_col;
        }
        // Positions reached by counting on have not been checked yet: an unnumbered row or cell
        // can step past the last one allowed.
        if (m_row < 0 || m_row >= Sheet::MaxRows || m_col >= Sheet::MaxCols)
            throw Error(QStringLiteral("工作表已损坏：单元格位置超出工作表范围。"));
        // Resolved after the position is known, because the message for an unknown type names the
        // cell. Without a type the cell stays a Number.
        if (type)
            m_type = cellType(type);
    }

    CellType cellType(const char *t) const
    {
        if (std::strcmp(t, "n") == 0)
            return CellType::Number;
        if (std::strcmp(t, "s") == 0)
            return CellType::Shared;
        if (std::strcmp(t, "inlineStr") == 0)
            return CellType::Inline;
        if (std::strcmp(t, "str") == 0)
            return CellType::FormulaText;
        if (std::strcmp(t, "b") == 0)
            return CellType::Boolean;
        if (std::strcmp(t, "e") == 0)
            return CellType::Error;
        if (std::strcmp(t, "d") == 0)
            return CellType::Date;
        throw Error(QStringLiteral("工作表已损坏：单元格%1的类型“%2”未知。")
                        .arg(here(), QString::fromUtf8(t)));
    }

    QString here() const { return cellName(m_row, m_col); }

    void addText(CellKind kind, std::string_view utf8)
    {
        // The buffer is shared by all texts and the decoder appends to it, so the previous text
        // has to go first.
        m_utf16.clear();
        appendDecodedText(utf8, m_utf16);
        const auto ref = m_sheet.addText(QStringView(m_utf16.data(), qsizetype(m_utf16.size())));
        m_sheet.addText(m_row, m_col, kind, ref);
    }

    // Inline and formula text come first because for them an empty string is a real value. For the
    // remaining types empty means that nothing was stored.
    void endCell()
    {
        if (m_type == CellType::Inline) {
            if (m_hasInline)
                addText(CellKind::Text, m_inline);
            else if (m_hasValue) // some writers put the inline text in <v>
                addText(CellKind::Text, m_value);
            else if (m_hasFormula)
                m_sheet.addValue(m_row, m_col, CellKind::MissingValue);
            return;
        }
        // A formula text cell without <v> falls through to the next test, which records the
        // missing result.
        if (m_type == CellType::FormulaText && m_hasValue) {
            addText(CellKind::Text, m_value); // an empty <v/> is a formula's empty text
            return;
        }
        // Must precede the switch, where an empty value would, for example, be refused as an
        // invalid boolean.
        if (!m_hasValue || m_value.empty()) {
            // No stored value: an empty cell, or a formula whose result the writer did not store.
            if (m_hasFormula)
                m_sheet.addValue(m_row, m_col, CellKind::MissingValue);
            return;
        }
        switch (m_type) {
        case CellType::Shared: {
            // Nearly always a plain count of a few digits, read as such.
            if (m_value.size() <= 9 && std::all_of(m_value.begin(), m_value.end(), [](char c) {
                    return c >= '0' && c <= '9';
                })) {
                std::size_t plain = 0;
                // For "42" plain goes from 0 to 4 and then to 4 * 10 + 2 = 42.
                for (const char c : m_value)
                    plain = plain * 10 + static_cast<std::size_t>(c - '0');
                // An index past the table is not refused here; it drops to the general path below,
                // which throws the error.
                if (plain < m_shared.size()) {
                    m_sheet.addText(m_row, m_col, CellKind::Text, m_shared[plain]);
                    break;
                }
            }
            // The index is compared as a double and only then converted: a value like 1e20 does
            // not fit any integer type.
            const auto index = parseNumber(m_value);
            // The comparisons are negated so that NaN, for which each of them is false, is refused
            // too. -1 fails the first, an index equal to the table's size the second, and 2.5 the
            // last.
            if (!index || !(*index >= 0) || !(*index < static_cast<double>(m_shared.size()))
                || *index != std::trunc(*index))
                throw Error(QStringLiteral("工作表已损坏：单元格%1引用的共享字符串“%2”不存在。")
                                .arg(here(), QString::fromStdString(m_value)));
            m_sheet.addText(m_row, m_col, CellKind::Text,
                            m_shared[static_cast<std::size_t>(*index)]);
            break;
        }
        case CellType::Boolean:
            if (m_value == "1" || m_value == "true")
                m_sheet.addValue(m_row, m_col, CellKind::Boolean, 1);
            else if (m_value == "0" || m_value == "false")
                m_sheet.addValue(m_row, m_col, CellKind::Boolean, 0);
            else
                throw Error(QStringLiteral("工作表已损坏：单元格%1的逻辑值“%2”无效。")
                                .arg(here(), QString::fromStdString(m_value)));
            break;
        case CellType::Error:
            addText(CellKind::Error, m_value);
            break;
        case CellType::Date: {
            // The text names the date itself, so neither the cell's style nor m_date1904 plays a
            // part.
            const auto serial = parseIsoDateTime(m_value);
            if (!serial)
                throw Error(QStringLiteral("工作表已损坏：单元格%1的日期“%2”无效。")
                                .arg(here(), QString::fromStdString(m_value)));
            m_sheet.addValue(m_row, m_col, CellKind::DateTime, *serial);
            break;
        }
        // Only Number gets here: Inline and FormulaText cells have returned above.
        default: {
            const auto number = parseNumber(m_value);
            if (!number)
                throw Error(QStringLiteral("工作表已损坏：单元格%1的数值“%2”无效。")
                                .arg(here(), QString::fromStdString(m_value)));
            // A style index beyond the table counts as no date. If dateSerial gives no result, the
            // cell is kept as a plain number instead of being refused.
            const std::optional<double> serial =
                m_style < m_dateStyles.size() && m_dateStyles[m_style]
                ? dateSerial(*number, m_date1904)
                : std::nullopt;
            if (serial)
                m_sheet.addValue(m_row, m_col, CellKind::DateTime, *serial);
            else
                m_sheet.addValue(m_row, m_col, CellKind::Number, *number);
        }
        }
    }

    Sheet &m_sheet;
    const std::vector<Sheet::TextRef> &m_shared;
    const std::vector<bool> &m_dateStyles;
    const bool m_date1904;

    ElementStack<Element> m_stack;
    // Zero-based position of the current cell; -1 means before the first, so counting on starts at
    // 0.
    int m_row = -1;
    int m_col = -1;
    CellType m_type = CellType::Number;
    std::uint32_t m_style = 0;
    bool m_hasValue = false;
    bool m_hasFormula = false;
    bool m_hasInline = false;
    std::string m_value;
    std::string m_inline;
    std::u16string m_utf16;
};

} // namespace

// Styles and shared strings are read before the sheet part, because the handler resolves each cell
// against them as it streams past.
std::unique_ptr<Sheet> readXlsx(const QByteArray &bytes)
{
    const Package package(bytes);
    WorkbookContents info;
    const WorkbookParts parts = locateParts(package, info);

    auto sheet = std::make_unique<Sheet>();
    // locateParts has filled info by now, including the index of the active sheet.
    sheet->name = QString::fromStdString(info.sheets[info.activeIndex].name);
    const std::vector<bool> dateStyles =
        parts.styles.empty() ? std::vector<bool>() : readDateStyles(package, parts.styles);
    // Each character of a shared string takes at least a byte of its part.
    if (!parts.sharedStrings.empty())
        sheet->reserveText(package.claimedSize(parts.sharedStrings));
    // The strings are stored in the sheet itself and the vector holds references to them, so a
    // shared string used by many cells is stored once.
    const std::vector<Sheet::TextRef> sharedStrings = parts.sharedStrings.empty()
        ? std::vector<Sheet::TextRef>()
        : readSharedStrings(package, parts.sharedStrings, *sheet);

    // A stored cell takes about 24 to 60 bytes of XML; reserving for the dense end saves copying
    // a large sheet while it grows.
    sheet->reserve(package.claimedSize(parts.sheet) / 24);
    // Refers to the sheet and both tables above, which therefore have to stay alive and unchanged
    // until parse returns.
    WorksheetHandler handler(*sheet, sharedStrings, dateStyles, info.date1904);
    package.parse(parts.sheet, handler, MaxSheetBytes);
    // Called once the last cell has been added, before the sheet is handed to the caller.
    sheet->finish();
    return sheet;
}

} // namespace kpxml
