// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/einvoice_workbook.h"

#include "einvoice/template_parts.h"
#include "export/atomic_file.h"
#include "model/error.h"
#include "ooxml/cell_reference.h"
#include "ooxml/zip_archive.h"
#include "ooxml/zip_writer.h"

#include <QDir>

#include <array>

namespace kpxml::einvoice {

namespace {

using ooxml::columnLetters;
using ooxml::ZipArchive;
using ooxml::ZipWriter;

// The spreadsheet programs hold at most this many characters in a cell.
constexpr qsizetype MaxCellChars = 32767;

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw Error(
        QStringLiteral("无法生成文件“%1”：%2。").arg(QDir::toNativeSeparators(path), reason));
}

bool needsCare(char16_t c) noexcept
{
    return c < 0x20 || c == u'&' || c == u'<' || c == u'>' || (c >= 0xD800 && c <= 0xDFFF)
        || c == 0xFFFE || c == 0xFFFF;
}

// XML 1.0 cannot carry control characters other than tab, LF and CR, nor U+FFFE and U+FFFF:
// they are invisible in a spreadsheet and left out, as in the invoice files. A surrogate without
// its partner becomes U+FFFD. A CR is written as a reference, or the reading parser would turn it
// into a line feed.
void appendCellText(QByteArray &out, QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && !needsCare(text[i].unicode()))
        ++i;
    if (i == text.size()) {
        out += text.toUtf8();
        return;
    }
    QString kept = text.first(i).toString();
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            kept += c;
            kept += text[++i];
        } else if (c.isSurrogate()) {
            kept += QChar::ReplacementCharacter;
        } else if (u == u'&') {
            kept += QStringLiteral("&amp;");
        } else if (u == u'<') {
            kept += QStringLiteral("&lt;");
        } else if (u == u'>') {
            kept += QStringLiteral("&gt;");
        } else if (u == u'\r') {
            kept += QStringLiteral("&#13;");
        } else if (u == u'\t' || u == u'\n' || (u >= 0x20 && u != 0xFFFE && u != 0xFFFF)) {
            kept += c;
        }
    }
    out += kept.toUtf8();
}

// The rightmost column with a text in any of the rows, or -1.
int lastTextColumn(const std::vector<SheetRow> &rows)
{
    int last = -1;
    for (const SheetRow &row : rows) {
        for (int col = static_cast<int>(row.size()) - 1; col > last; --col) {
            if (!row[std::size_t(col)].isEmpty()) {
                last = col;
                break;
            }
        }
    }
    return last;
}

// The rows from row 4 of one sheet, as inline-string cells with their column's style, appended
// straight to the part's bytes.
class RowXmlWriter
{
public:
    RowXmlWriter(const FilledSheet &sheet, QByteArray &out)
        : m_sheet(sheet)
        , m_out(out)
    {
        const QByteArray &p = sheet.scan.prefix;
        m_rowOpen = '<' + p + "row r=\"";
        m_rowClose = "</" + p + "row>";
        m_cellOpen = '<' + p + "c r=\"";
        m_textOpen = " t=\"inlineStr\"><" + p + "is><" + p + 't';
        m_cellClose = "</" + p + "t></" + p + "is></" + p + "c>";
    }

    void write(const SheetRow &row, int rowIndex)
    {
        const QByteArray number = QByteArray::number(rowIndex + 1);
        m_out.append(m_rowOpen).append(number).append("\">");
        for (std::size_t col = 0; col < row.size(); ++col) {
            const QString &text = row[col];
            if (text.isEmpty())
                continue;
            if (col >= std::size_t(ooxml::MaxColumns) || text.size() > MaxCellChars)
                throw Error(QStringLiteral("工作表“%1”第%2行第%3列的内容过长或超出表格范围")
                                .arg(m_sheet.name)
                                .arg(rowIndex + 1)
                                .arg(col + 1));
            const int c = static_cast<int>(col);
            grow(c);
            // Leading or trailing blanks are dropped by a reading program unless preserved.
            const bool preserve = text.front().isSpace() || text.back().isSpace();
            m_out.append(m_cellOpen)
                .append(m_letters[col])
                .append(number)
                .append('"')
                .append(m_styles[col])
                .append(m_textOpen)
                .append(preserve ? QByteArrayView(" xml:space=\"preserve\">")
                                 : QByteArrayView(">"));
            appendCellText(m_out, text);
            m_out.append(m_cellClose);
        }
        m_out.append(m_rowClose);
    }

private:
    void grow(int col)
    {
        for (int c = static_cast<int>(m_letters.size()); c <= col; ++c) {
            m_letters.push_back(columnLetters(c));
            const auto style = m_sheet.columnStyle(c);
            m_styles.push_back(style ? " s=\"" + QByteArray::number(*style) + '"' : QByteArray());
        }
    }

    const FilledSheet &m_sheet;
    QByteArray &m_out;
    QByteArray m_rowOpen, m_rowClose, m_cellOpen, m_textOpen, m_cellClose;
    std::vector<QByteArray> m_letters;
    std::vector<QByteArray> m_styles;
};

// The sheet's part with the rows added: everything but the place of the new rows and the used
// range as in the template. Both are elements of the worksheet itself, so the two places never
// overlap, in whichever order a program wrote them.
QByteArray filledSheetXml(const FilledSheet &sheet, const std::vector<SheetRow> &rows)
{
    const SheetScan &scan = sheet.scan;
    const QByteArray &p = scan.prefix;

    const int lastRow = rows.empty() ? scan.lastHeadRow : FirstDataRow + int(rows.size()) - 1;
    const int lastCol = std::max(scan.lastHeadCol, lastTextColumn(rows));
    QByteArray range = "A1";
    if (lastRow > 0 || lastCol > 0)
        range += ':' + columnLetters(std::max(lastCol, 0)) + QByteArray::number(lastRow + 1);
    const QByteArray dimension = '<' + p + "dimension ref=\"" + range + "\"/>";

    struct Edit
    {
        qsizetype begin, end; // the template's bytes that the edit replaces
        bool rows;            // the new rows, or else the used range
    };
    std::array<Edit, 2> edits = {
        Edit{scan.rowsEnd, scan.tailBegin, true},
        scan.dimensionBegin >= 0 ? Edit{scan.dimensionBegin, scan.dimensionEnd, false}
                                 : Edit{scan.dimensionInsertAt, scan.dimensionInsertAt, false},
    };
    if (edits[1].begin < edits[0].begin)
        std::swap(edits[0], edits[1]);

    QByteArray out;
    out.reserve(sheet.xml.size() + static_cast<qsizetype>(rows.size()) * 400);
    const QByteArrayView source(sheet.xml);
    qsizetype copied = 0;
    for (const Edit &edit : edits) {
        out.append(source.sliced(copied, edit.begin - copied));
        copied = edit.end;
        if (!edit.rows) {
            out.append(dimension);
            continue;
        }
        if (scan.sheetDataEmptyTag)
            out.append('<' + p + "sheetData>");
        RowXmlWriter writer(sheet, out);
        for (std::size_t i = 0; i < rows.size(); ++i)
            writer.write(rows[i], FirstDataRow + static_cast<int>(i));
        if (scan.sheetDataEmptyTag)
            out.append("</" + p + "sheetData>");
    }
    out.append(source.sliced(copied));
    return out;
}

} // namespace

QByteArray filledWorkbook(const Template &workbookTemplate, const FilledRows &rows,
                          const QString &path)
{
    const Template::Parts &parts = workbookTemplate.parts();
    std::array<QByteArray, 2> sheetXml;
    try {
        sheetXml = {filledSheetXml(parts.sheets[0], rows.invoices),
                    filledSheetXml(parts.sheets[1], rows.lines)};
    } catch (const Error &e) {
        fail(path, e.message());
    }
    const ZipArchive source(parts.bytes);
    try {
        ZipWriter out;
        std::array<std::optional<std::uint64_t>, 2> filledIndex;
        for (std::size_t k = 0; k < 2; ++k)
            filledIndex[k] = source.indexOf(parts.sheets[k].partName);

        for (std::uint64_t i = 0; i < source.entryCount(); ++i) {
            std::size_t filled = 2;
            for (std::size_t k = 0; k < 2; ++k) {
                if (filledIndex[k] == i)
                    filled = k;
            }
            if (filled == 2) {
                out.copy(source, i);
                continue;
            }
            // A fast level: the two sheets are the only parts compressed anew.
            ooxml::ZipEntryOptions options;
            options.compression = ooxml::ZipCompression::Deflate;
            options.level = 1;
            options.modificationTime = source.modificationTime(i);
            out.add(source.entryName(i), sheetXml[filled], options);
        }
        return out.finish();
    } catch (const Error &e) {
        fail(path, e.message());
    }
}

void writeFilledWorkbook(const Template &workbookTemplate, const FilledRows &rows,
                         const QString &path)
{
    writeFileAtomically(path, filledWorkbook(workbookTemplate, rows, path));
}

} // namespace kpxml::einvoice
