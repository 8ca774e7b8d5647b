// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/einvoice_workbook.h"

#include "einvoice/cell_reference.h"
#include "einvoice/template_parts.h"
#include "export/atomic_file.h"
#include "import/zip_archive.h"
#include "model/error.h"

#include <QDir>

#include <zip.h>

#include <array>
#include <cstdio>

namespace kpxml::einvoice {

namespace {

using xlsx::ZipArchive;

// The spreadsheet programs hold at most this many characters in a cell.
constexpr qsizetype MaxCellChars = 32767;
constexpr int MaxColumns = 16384;

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw Error(
        QStringLiteral("无法生成文件“%1”：%2。").arg(QDir::toNativeSeparators(path), reason));
}

// A zip archive built in memory; the finished bytes then go to disk in one atomic write.
class MemoryZip
{
public:
    explicit MemoryZip(const QString &path)
        : m_path(path)
    {
        zip_error_t error;
        zip_error_init(&error);
        m_source = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (m_source)
            m_zip = zip_open_from_source(m_source, ZIP_TRUNCATE, &error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (!m_zip) {
            if (m_source)
                zip_source_free(m_source);
            fail(path, reason);
        }
        // The source stays ours after zip_close, so that its bytes can be read out.
        zip_source_keep(m_source);
    }
    ~MemoryZip()
    {
        if (m_zip)
            zip_discard(m_zip);
        zip_source_free(m_source);
    }
    MemoryZip(const MemoryZip &) = delete;
    MemoryZip &operator=(const MemoryZip &) = delete;

    zip_t *handle() const { return m_zip; }
    [[noreturn]] void failed() const { fail(m_path, QString::fromUtf8(zip_strerror(m_zip))); }

    QByteArray finish()
    {
        if (zip_close(m_zip) != 0)
            failed();
        m_zip = nullptr;
        if (zip_source_open(m_source) != 0)
            fail(m_path, QString::fromUtf8(zip_error_strerror(zip_source_error(m_source))));
        QByteArray bytes;
        bool ok = zip_source_seek(m_source, 0, SEEK_END) == 0;
        const zip_int64_t size = ok ? zip_source_tell(m_source) : -1;
        ok = size >= 0 && zip_source_seek(m_source, 0, SEEK_SET) == 0;
        if (ok) {
            bytes.resize(static_cast<qsizetype>(size));
            ok = zip_source_read(m_source, bytes.data(), static_cast<zip_uint64_t>(size)) == size;
        }
        zip_source_close(m_source);
        if (!ok)
            fail(m_path, QStringLiteral("内存不足"));
        return bytes;
    }

private:
    const QString &m_path;
    zip_source_t *m_source = nullptr;
    zip_t *m_zip = nullptr;
};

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
            if (col >= std::size_t(MaxColumns) || text.size() > MaxCellChars)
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
    QByteArray bytes;
    {
        ZipArchive source(parts.bytes);
        MemoryZip out(path);
        std::array<std::optional<std::uint64_t>, 2> filledIndex;
        for (std::size_t k = 0; k < 2; ++k)
            filledIndex[k] = source.indexOf(parts.sheets[k].partName);

        for (std::uint64_t i = 0; i < source.entryCount(); ++i) {
            const std::string name = source.entryName(i);
            std::size_t filled = 2;
            for (std::size_t k = 0; k < 2; ++k) {
                if (filledIndex[k] == i)
                    filled = k;
            }
            zip_source_t *data = filled < 2
                ? zip_source_buffer(out.handle(), sheetXml[filled].constData(),
                                    static_cast<zip_uint64_t>(sheetXml[filled].size()), 0)
                // start 0 and length -1: the entry's compressed data as it is, CRC and all.
                : zip_source_zip(out.handle(), source.handle(), i, 0, 0, -1);
            if (!data)
                out.failed();
            const zip_int64_t added =
                zip_file_add(out.handle(), name.c_str(), data, ZIP_FL_ENC_GUESS);
            if (added < 0) {
                zip_source_free(data);
                out.failed();
            }
            const auto index = static_cast<zip_uint64_t>(added);
            if (filled < 2) {
                // A fast level: the two sheets are the only parts compressed anew.
                if (zip_set_file_compression(out.handle(), index, ZIP_CM_DEFLATE, 1) != 0
                    || zip_file_set_mtime(out.handle(), index,
                                          static_cast<time_t>(source.modificationTime(i)), 0)
                        != 0)
                    out.failed();
            }
        }
        bytes = out.finish();
    }
    return bytes;
}

void writeFilledWorkbook(const Template &workbookTemplate, const FilledRows &rows,
                         const QString &path)
{
    writeFileAtomically(path, filledWorkbook(workbookTemplate, rows, path));
}

} // namespace kpxml::einvoice
