// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_output.h"

#include "model/sales_list.h"

namespace kpxml::cli {

void appendJsonString(QByteArray &out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = text.toUtf8();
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
    out += '"';
}

QByteArray sheetJson(const TSalesList &list, const QString &status, bool withCells)
{
    QByteArray out;
    out += "{\"rowCount\": " + QByteArray::number(list.RowCount());
    out += ", \"colCount\": " + QByteArray::number(list.ColCount());
    if (withCells) {
        out += ", \"cells\": [";
        for (int r = 0; r < list.RowCount(); ++r) {
            out += r ? ",\n  [" : "\n  [";
            for (int c = 0; c < list.ColCount(); ++c) {
                if (c)
                    out += ", ";
                appendJsonString(out, list.cellView(c, r));
            }
            out += ']';
        }
        out += list.RowCount() ? "\n]" : "]";
    }
    out += ", \"status\": ";
    appendJsonString(out, status);
    out += "}\n";
    return out;
}

} // namespace kpxml::cli
