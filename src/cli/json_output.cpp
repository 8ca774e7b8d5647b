// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_output.h"

#include "model/sales_list.h"

#include <QIODevice>
#include <QStringEncoder>

#include <algorithm>

namespace kpxml::cli {

namespace {

// Written to the device once the buffer holds this much.
constexpr qsizetype BlockBytes = 64 * 1024;

// Characters the plain encoding below does not give as they must be: those JSON escapes, and
// surrogates, of which a lone one is written as '?' (QString::toUtf8's choice, kept so that the
// output stays what it was) where the encoder would write U+FFFD.
bool needsCare(char16_t c) noexcept
{
    return c < 0x20 || c == u'"' || c == u'\\' || QChar::isSurrogate(c);
}

void appendEscaped(QByteArray &out, const QByteArray &utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += ch;
            }
        }
    }
}

// Collects the output and hands it to the device a block at a time.
class BlockWriter
{
public:
    explicit BlockWriter(QIODevice &out)
        : m_out(out)
    {
        m_buffer.reserve(BlockBytes + 4096);
    }

    QByteArray &buffer() noexcept { return m_buffer; }

    // Writes the buffer out once it holds a block; false when the device refused it.
    bool writeIfFull() { return m_buffer.size() < BlockBytes || writeAll(); }

    bool writeAll()
    {
        const char *data = m_buffer.constData();
        qsizetype left = m_buffer.size();
        while (left > 0) {
            const qint64 written = m_out.write(data, left);
            if (written <= 0)
                return false;
            data += written;
            left -= written;
        }
        // Keeps the buffer's memory for the next block.
        m_buffer.resize(0);
        return true;
    }

private:
    QIODevice &m_out;
    QByteArray m_buffer;
};

} // namespace

void appendJsonString(QByteArray &out, QStringView text)
{
    out += '"';
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return needsCare(c.unicode()); })) {
        // Nothing to escape, as nearly always: encoded straight into the output.
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        const qsizetype start = out.size();
        out.resize(start + encoder.requiredSpace(text.size()));
        char *end = encoder.appendToBuffer(out.data() + start, text);
        out.resize(end - out.constData());
    } else {
        appendEscaped(out, text.toUtf8());
    }
    out += '"';
}

bool writeSheetJson(QIODevice &out, const SalesList &list, const QString &status, bool withCells)
{
    BlockWriter writer(out);
    QByteArray &buffer = writer.buffer();
    buffer += "{\"rowCount\": " + QByteArray::number(list.rowCount());
    buffer += ", \"colCount\": " + QByteArray::number(list.colCount());
    if (withCells) {
        buffer += ", \"cells\": [";
        for (int r = 0; r < list.rowCount(); ++r) {
            buffer += r ? ",\n  [" : "\n  [";
            for (int c = 0; c < list.colCount(); ++c) {
                if (c)
                    buffer += ", ";
                appendJsonString(buffer, list.cellView(c, r));
                if (!writer.writeIfFull())
                    return false;
            }
            buffer += ']';
        }
        buffer += list.rowCount() ? "\n]" : "]";
    }
    buffer += ", \"status\": ";
    appendJsonString(buffer, status);
    buffer += "}\n";
    return writer.writeAll();
}

} // namespace kpxml::cli
