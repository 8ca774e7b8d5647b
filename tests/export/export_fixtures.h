// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small builders shared by the export tests: a sales list from rows of texts, a clock that plays
// back given times, and an invoice file decoded from GBK into its leaf elements.

#include "model/clock.h"
#include "model/sales_columns.h"
#include "model/sales_list.h"
#include "support/files_under.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QList>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

namespace kpxml::test {

// Row 0 is the caption row; every row may be shorter than the widest one.
inline SalesList makeList(const QList<QStringList> &rows)
{
    SalesList list;
    qsizetype cols = 0;
    for (const QStringList &row : rows)
        cols = std::max(cols, row.size());
    list.setRowCount(static_cast<int>(rows.size()));
    list.setColCount(static_cast<int>(cols));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            list.setCell(c, r, rows[r][c]);
    return list;
}

inline QStringList captionRow()
{
    QStringList row;
    for (const SalesColumn &column : SalesColumns)
        row.append(column.caption.toString());
    return row;
}

// An item row with the given name and amount; the unit price equals the amount.
inline QStringList itemRow(const QString &name, const QString &amount)
{
    return {name, QString(), QString(), QStringLiteral("1"), amount, amount};
}

// Returns the given times in order, then the last one again and again; counts the reads.
class ScriptedClock final : public Clock
{
public:
    explicit ScriptedClock(QList<QDateTime> times)
        : m_times(std::move(times))
    {
    }
    QDateTime now() const override
    {
        const qsizetype i = std::min<qsizetype>(m_reads++, m_times.size() - 1);
        return m_times[i];
    }
    int reads() const { return static_cast<int>(m_reads); }

private:
    QList<QDateTime> m_times;
    mutable qsizetype m_reads = 0;
};

// Decodes a GBK file strictly and returns "Name=text" for every element without element
// children, in document order; empty on a decoding or parsing error.
inline QStringList leafTexts(const QByteArray &gbk)
{
    QStringDecoder decode("GBK");
    const QString text = decode(gbk);
    if (decode.hasError())
        return {};
    QXmlStreamReader xml(text);
    QStringList leaves;
    QString name;
    QString chars;
    bool leaf = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            name = xml.name().toString();
            chars.clear();
            leaf = true;
            break;
        case QXmlStreamReader::Characters:
            chars += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (leaf)
                leaves.append(name + u'=' + chars);
            leaf = false;
            chars.clear();
            break;
        default:
            break;
        }
    }
    return xml.hasError() ? QStringList() : leaves;
}

// The leaf texts of one element name, in document order.
inline QStringList valuesOf(const QStringList &leaves, const QString &element)
{
    QStringList values;
    const QString prefix = element + u'=';
    for (const QString &leaf : leaves)
        if (leaf.startsWith(prefix))
            values.append(leaf.mid(prefix.size()));
    return values;
}

} // namespace kpxml::test
