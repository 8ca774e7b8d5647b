// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/xls_reader.h"

#include "import/biff_records.h"
#include "import/compound_file.h"
#include "import/date_format.h"
#include "import/date_serial.h"
#include "model/error.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace kpxml {

namespace {

constexpr std::uint16_t Biff8 = 0x0600;
constexpr qsizetype MaxRecordLength = 8224;

using xls::damaged;
using namespace xls; // the record types

[[noreturn]] void oldFormat()
{
    throw Error(QStringLiteral("该文件是Excel 5.0/95或更早版本的工作簿，不支持这种旧格式。"
                               "请在电子表格程序中打开，另存为Excel "
                               "97-2003工作簿（.xls）或Excel工作簿（.xlsx）后再导入。"));
}

QString errorText(std::uint8_t code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2B:
        return QStringLiteral("#GETTING_DATA");
    default:
        return QStringLiteral("#N/A"); // 0x2A and codes no spreadsheet defines
    }
}

struct Record
{
    std::uint16_t type = 0;
    QByteArrayView data;
};

// The records of the workbook stream from a position on, each checked to lie inside the stream.
class RecordStream
{
public:
    RecordStream(QByteArrayView stream, qsizetype pos)
        : m_stream(stream)
        , m_pos(pos)
    {
    }

    bool atEnd() const { return m_pos >= m_stream.size(); }

    Record next()
    {
        if (m_stream.size() - m_pos < 4)
            damaged(QStringLiteral("记录不完整"));
        Record r;
        r.type = qFromLittleEndian<std::uint16_t>(m_stream.data() + m_pos);
        const qsizetype length = qFromLittleEndian<std::uint16_t>(m_stream.data() + m_pos + 2);
        if (length > MaxRecordLength)
            damaged(QStringLiteral("记录长度无效"));
        if (m_stream.size() - m_pos - 4 < length)
            damaged(QStringLiteral("记录超出数据流末尾"));
        r.data = m_stream.sliced(m_pos + 4, length);
        m_pos += 4 + length;
        return r;
    }

    // The record's data followed by the data of the CONTINUE records after it.
    std::vector<QByteArrayView> withContinues(const Record &first)
    {
        std::vector<QByteArrayView> pieces{first.data};
        while (m_stream.size() - m_pos >= 4
               && qFromLittleEndian<std::uint16_t>(m_stream.data() + m_pos) == RecContinue)
            pieces.push_back(next().data);
        return pieces;
    }

private:
    QByteArrayView m_stream;
    qsizetype m_pos;
};

// Reads across a record and its CONTINUE records. Numbers and skipped bytes simply run on into
// the next piece; the characters of a string that is cut by a piece boundary carry on after a
// fresh option byte that says whether the rest is stored in one or two bytes per character.
class PieceReader
{
public:
    explicit PieceReader(std::vector<QByteArrayView> pieces)
        : m_pieces(std::move(pieces))
    {
    }

    bool atEnd()
    {
        while (m_pos == m_pieces[m_index].size() && m_index + 1 < m_pieces.size()) {
            ++m_index;
            m_pos = 0;
        }
        return m_pos == m_pieces[m_index].size();
    }

    std::uint8_t u8()
    {
        if (atEnd())
            damaged(QStringLiteral("记录数据不完整"));
        return static_cast<std::uint8_t>(m_pieces[m_index][m_pos++]);
    }

    std::uint16_t u16()
    {
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | (u8() << 8));
    }

    std::uint32_t u32()
    {
        const std::uint32_t low = u16();
        return low | (std::uint32_t(u16()) << 16);
    }

    void skip(std::uint64_t count)
    {
        while (count > 0) {
            if (atEnd())
                damaged(QStringLiteral("记录数据不完整"));
            const auto step =
                std::min<std::uint64_t>(count, std::uint64_t(m_pieces[m_index].size() - m_pos));
            m_pos += static_cast<qsizetype>(step);
            count -= step;
        }
    }

    // Appends count characters to out; wide says how the first part is stored.
    void chars(std::size_t count, bool wide, std::u16string &out)
    {
        std::size_t done = 0;
        bool first = true;
        while (done < count) {
            QByteArrayView piece = m_pieces[m_index];
            if (!first || m_pos == piece.size()) {
                if (m_pos < piece.size() && !first)
                    m_pos = piece.size(); // a lone byte of a split two-byte character
                if (m_index + 1 >= m_pieces.size())
                    damaged(QStringLiteral("文字数据不完整"));
                piece = m_pieces[++m_index];
                m_pos = 0;
                if (piece.isEmpty())
                    continue;
                wide = (static_cast<std::uint8_t>(piece[m_pos++]) & 0x01) != 0;
            }
            first = false;
            const std::size_t width = wide ? 2 : 1;
            const std::size_t n = std::min(count - done, std::size_t(piece.size() - m_pos) / width);
            const char *src = piece.data() + m_pos;
            const std::size_t at = out.size();
            out.resize(at + n);
            if (wide) {
                qFromLittleEndian<char16_t>(src, static_cast<qsizetype>(n), out.data() + at);
            } else {
                for (std::size_t i = 0; i < n; ++i)
                    out[at + i] = static_cast<unsigned char>(src[i]);
            }
            m_pos += static_cast<qsizetype>(n * width);
            done += n;
        }
    }

    // An XLUnicodeString: 16-bit length, option byte, characters.
    void unicodeString(std::u16string &out)
    {
        const std::uint16_t count = u16();
        const bool wide = (u8() & 0x01) != 0;
        chars(count, wide, out);
    }

private:
    std::vector<QByteArrayView> m_pieces;
    std::size_t m_index = 0;
    qsizetype m_pos = 0;
};

template<typename T>
T field(QByteArrayView data, qsizetype offset)
{
    if (offset < 0 || data.size() - offset < qsizetype(sizeof(T)))
        damaged(QStringLiteral("记录长度不足"));
    return qFromLittleEndian<T>(data.data() + offset);
}

double ieee(QByteArrayView data, qsizetype offset)
{
    return std::bit_cast<double>(field<std::uint64_t>(data, offset));
}

// An RK value packs a number into 30 bits: either an integer or the high bits of a double,
// optionally to be divided by 100.
double rkValue(std::uint32_t rk)
{
    double value = 0;
    if (rk & 0x02)
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    else
        value = std::bit_cast<double>(std::uint64_t(rk & 0xFFFFFFFCu) << 32);
    if (rk & 0x01)
        value /= 100;
    return value;
}

struct SheetEntry
{
    std::uint32_t offset = 0;
    std::uint8_t state = 0; // 0 visible, 1 hidden, 2 very hidden
    std::uint8_t type = 0;  // 0 worksheet, 1 macro sheet, 2 chart, 6 module
    QString name;
};

struct Globals
{
    std::vector<SheetEntry> sheets;
    std::vector<Sheet::TextRef> sst;
    std::vector<bool> xfIsDate; // per format record (XF) index
    std::uint16_t activeTab = 0;
    bool date1904 = false;
};

// Checks the BOF record that opens a substream; only BIFF8 is read.
void checkBof(const Record &r)
{
    if (r.type != RecBof)
        damaged(QStringLiteral("缺少开始记录"));
    if (field<std::uint16_t>(r.data, 0) != Biff8)
        oldFormat();
}

void readSst(RecordStream &records, const Record &first, Sheet &sheet, Globals &g)
{
    PieceReader in(records.withContinues(first));
    in.u32(); // total references, not needed
    const std::uint32_t unique = in.u32();
    std::u16string text;
    // The count comes from the file; the loop ends with the data, never trusting it alone.
    while (g.sst.size() < unique && !in.atEnd()) {
        const std::uint16_t count = in.u16();
        const std::uint8_t options = in.u8();
        const std::uint16_t runs = (options & 0x08) ? in.u16() : 0;
        const std::uint32_t extBytes = (options & 0x04) ? in.u32() : 0;
        text.clear();
        in.chars(count, (options & 0x01) != 0, text);
        // Formatting runs and phonetic data follow the characters; neither is part of the value.
        in.skip(std::uint64_t(runs) * 4);
        in.skip(extBytes);
        g.sst.push_back(sheet.addText(QStringView(text.data(), qsizetype(text.size()))));
    }
}

Globals readGlobals(QByteArrayView stream, Sheet &sheet)
{
    Globals g;
    std::vector<std::uint16_t> xfFormats;
    std::unordered_map<std::uint16_t, bool> customIsDate;
    bool window1Seen = false;

    RecordStream records(stream, 0);
    if (records.atEnd())
        damaged(QStringLiteral("工作簿数据为空"));
    checkBof(records.next());
    std::u16string text;
    while (!records.atEnd()) {
        const Record r = records.next();
        if (r.type == RecEof)
            break;
        switch (r.type) {
        case RecFilePass:
            throw Error(QStringLiteral("该工作簿设有打开密码（已加密），无法读取。"
                                       "请在电子表格程序中取消密码并保存后再导入。"));
        case RecBoundSheet: {
            SheetEntry s;
            s.offset = field<std::uint32_t>(r.data, 0);
            s.state = field<std::uint8_t>(r.data, 4) & 0x03;
            s.type = field<std::uint8_t>(r.data, 5);
            PieceReader name({r.data.sliced(6)});
            const std::uint8_t count = name.u8();
            const bool wide = (name.u8() & 0x01) != 0;
            text.clear();
            name.chars(count, wide, text);
            s.name = QString::fromStdU16String(text);
            g.sheets.push_back(std::move(s));
            break;
        }
        case RecWindow1:
            // Only the first window counts: it is the one the workbook opens with.
            if (!window1Seen)
                g.activeTab = field<std::uint16_t>(r.data, 10);
            window1Seen = true;
            break;
        case RecDateMode:
            g.date1904 = field<std::uint16_t>(r.data, 0) != 0;
            break;
        case RecXf:
            xfFormats.push_back(field<std::uint16_t>(r.data, 2));
            break;
        case RecFormat: {
            const std::uint16_t id = field<std::uint16_t>(r.data, 0);
            PieceReader code(records.withContinues({r.type, r.data.sliced(2)}));
            text.clear();
            code.unicodeString(text);
            customIsDate[id] = isDateFormatCode(QStringView(text.data(), qsizetype(text.size())));
            break;
        }
        case RecSst:
            readSst(records, r, sheet, g);
            break;
        default:
            break;
        }
    }

    // A format code stored in the file decides; otherwise the built-in meaning of the number.
    g.xfIsDate.reserve(xfFormats.size());
    for (std::uint16_t id : xfFormats) {
        const auto custom = customIsDate.find(id);
        g.xfIsDate.push_back(custom != customIsDate.end() ? custom->second
                                                          : isBuiltinDateFormat(id));
    }
    return g;
}

const SheetEntry &activeSheet(const Globals &g)
{
    auto readable = [](const SheetEntry &s) { return s.type == 0 && s.state == 0; };
    if (g.activeTab < g.sheets.size() && readable(g.sheets[g.activeTab]))
        return g.sheets[g.activeTab];
    // The workbook names no usable active sheet: take the first visible worksheet.
    for (const SheetEntry &s : g.sheets) {
        if (readable(s))
            return s;
    }
    throw Error(QStringLiteral("工作簿中没有可读取的工作表。"));
}

// Fills the sheet from the cell records of one worksheet substream.
class CellReader
{
public:
    CellReader(Sheet &sheet, const Globals &g)
        : m_sheet(sheet)
        , m_g(g)
    {
    }

    void read(QByteArrayView stream, std::uint32_t offset)
    {
        if (offset >= std::uint64_t(stream.size()))
            damaged(QStringLiteral("工作表位置超出数据流"));
        RecordStream records(stream, offset);
        checkBof(records.next());
        // Charts and other objects inside a worksheet bring their own BOF ... EOF substreams.
        int depth = 1;
        while (depth > 0) {
            if (records.atEnd())
                damaged(QStringLiteral("工作表数据不完整"));
            const Record r = records.next();
            if (r.type == RecBof) {
                ++depth;
                continue;
            }
            if (r.type == RecEof) {
                --depth;
                continue;
            }
            if (depth == 1)
                handle(records, r);
        }
        settlePendingString();
    }

private:
    void handle(RecordStream &records, const Record &r)
    {
        if (m_hasPending) {
            if (r.type == RecString) {
                PieceReader in(records.withContinues(r));
                m_text.clear();
                in.unicodeString(m_text);
                addText(m_pendingRow, m_pendingCol, CellKind::Text);
                m_hasPending = false;
                return;
            }
            // Records that may stand between a formula and its text result.
            if (r.type == RecShrFmla || r.type == RecArray || r.type == RecTable
                || r.type == RecContinue)
                return;
            settlePendingString();
        }

        switch (r.type) {
        case RecNumber:
            addNumber(r.data, ieee(r.data, 6));
            break;
        case RecRk:
            addNumber(r.data, rkValue(field<std::uint32_t>(r.data, 6)));
            break;
        case RecMulRk: {
            const int row = field<std::uint16_t>(r.data, 0);
            const int firstCol = field<std::uint16_t>(r.data, 2);
            // Row, first column, then 6 bytes (format, value) per cell, then the last column.
            const qsizetype cells = (r.data.size() - 6) / 6;
            for (qsizetype i = 0; i < cells; ++i) {
                const qsizetype at = 4 + i * 6;
                addNumber(row, firstCol + int(i), field<std::uint16_t>(r.data, at),
                          rkValue(field<std::uint32_t>(r.data, at + 2)));
            }
            break;
        }
        case RecLabelSst: {
            const std::uint32_t index = field<std::uint32_t>(r.data, 6);
            const int row = field<std::uint16_t>(r.data, 0);
            const int col = field<std::uint16_t>(r.data, 2);
            if (index >= m_g.sst.size())
                damaged(QStringLiteral("单元格") + cellName(row, col)
                        + QStringLiteral("引用的共享字符串不存在"));
            m_sheet.addText(row, col, CellKind::Text, m_g.sst[index]);
            break;
        }
        case RecLabel:
        case RecRString: {
            PieceReader in(records.withContinues(
                {r.type, r.data.sliced(std::min<qsizetype>(6, r.data.size()))}));
            m_text.clear();
            in.unicodeString(m_text);
            addText(field<std::uint16_t>(r.data, 0), field<std::uint16_t>(r.data, 2),
                    CellKind::Text);
            break;
        }
        case RecBoolErr: {
            const std::uint8_t value = field<std::uint8_t>(r.data, 6);
            const bool isError = field<std::uint8_t>(r.data, 7) != 0;
            addBoolOrError(field<std::uint16_t>(r.data, 0), field<std::uint16_t>(r.data, 2),
                           isError, value);
            break;
        }
        case RecFormula:
            handleFormula(r.data);
            break;
        default:
            break; // blanks, formatting and everything else carry no value
        }
    }

    void handleFormula(QByteArrayView data)
    {
        const int row = field<std::uint16_t>(data, 0);
        const int col = field<std::uint16_t>(data, 2);
        // The cached result: a double, or when its top two bytes are 0xFFFF, a tag in the first
        // byte with the value in the third.
        if (field<std::uint16_t>(data, 12) != 0xFFFF) {
            addNumber(data, ieee(data, 6));
            return;
        }
        const std::uint8_t value = field<std::uint8_t>(data, 8);
        switch (field<std::uint8_t>(data, 6)) {
        case 0: // text, in the STRING record that follows
            m_hasPending = true;
            m_pendingRow = row;
            m_pendingCol = col;
            break;
        case 1:
            addBoolOrError(row, col, false, value);
            break;
        case 2:
            addBoolOrError(row, col, true, value);
            break;
        case 3:
            m_text.clear();
            addText(row, col, CellKind::Text);
            break;
        default:
            m_sheet.addValue(row, col, CellKind::MissingValue);
            break;
        }
    }

    // A text result whose STRING record never came: the value is unknown.
    void settlePendingString()
    {
        if (m_hasPending)
            m_sheet.addValue(m_pendingRow, m_pendingCol, CellKind::MissingValue);
        m_hasPending = false;
    }

    void addNumber(QByteArrayView data, double value)
    {
        addNumber(field<std::uint16_t>(data, 0), field<std::uint16_t>(data, 2),
                  field<std::uint16_t>(data, 4), value);
    }

    void addNumber(int row, int col, std::uint16_t xf, double value)
    {
        if (!std::isfinite(value))
            damaged(QStringLiteral("单元格") + cellName(row, col) + QStringLiteral("的数值无效"));
        const std::optional<double> serial = xf < m_g.xfIsDate.size() && m_g.xfIsDate[xf]
            ? dateSerial(value, m_g.date1904)
            : std::nullopt;
        if (serial)
            m_sheet.addValue(row, col, CellKind::DateTime, *serial);
        else
            m_sheet.addValue(row, col, CellKind::Number, value);
    }

    void addBoolOrError(int row, int col, bool isError, std::uint8_t value)
    {
        if (isError) {
            const QString code = errorText(value);
            m_sheet.addText(row, col, CellKind::Error, m_sheet.addText(code));
        } else {
            m_sheet.addValue(row, col, CellKind::Boolean, value != 0 ? 1 : 0);
        }
    }

    void addText(int row, int col, CellKind kind)
    {
        m_sheet.addText(row, col, kind,
                        m_sheet.addText(QStringView(m_text.data(), qsizetype(m_text.size()))));
    }

    Sheet &m_sheet;
    const Globals &m_g;
    std::u16string m_text;
    bool m_hasPending = false;
    int m_pendingRow = 0;
    int m_pendingCol = 0;
};

// A workbook stream without a compound file around it: BIFF2 to BIFF4 files were stored so.
bool looksLikeBareBiff(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return false;
    const auto type = qFromLittleEndian<std::uint16_t>(bytes.constData());
    return type == 0x0009 || type == 0x0209 || type == 0x0409 || type == RecBof;
}

} // namespace

std::unique_ptr<Sheet> readXls(const QByteArray &bytes)
{
    if (!CompoundFile::hasSignature(bytes)) {
        if (looksLikeBareBiff(bytes))
            oldFormat();
        throw Error(QStringLiteral("文件不是Excel 97-2003工作簿（.xls）。"));
    }
    const CompoundFile file(bytes);
    const std::optional<QByteArray> stream = file.rootStream(u"Workbook");
    if (!stream) {
        // Excel 5.0/95 named the stream "Book".
        if (file.rootStream(u"Book"))
            oldFormat();
        throw Error(QStringLiteral("文件中没有Excel工作簿数据。"));
    }

    auto sheet = std::make_unique<Sheet>();
    const Globals globals = readGlobals(*stream, *sheet);
    const SheetEntry &active = activeSheet(globals);
    sheet->name = active.name;
    // A cell record with its header takes 14 to 18 bytes (a row of them some more, in MULRK
    // less): the sheet's bytes give an estimate of its cells for the progress shown while reading.
    if (qsizetype(active.offset) < stream->size())
        sheet->reserve((static_cast<std::size_t>(stream->size()) - active.offset) / 16);
    CellReader(*sheet, globals).read(*stream, active.offset);
    sheet->finish();
    return sheet;
}

} // namespace kpxml
