// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the export tests share beside the list builder (support/sales_lists.h): a clock that
// plays back given times, and an invoice file decoded from GBK into its leaf elements.

#include "model/clock.h"
#include "support/files_under.h"
#include "support/gbk_text.h"
#include "support/sales_lists.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QList>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

namespace kpxml::test {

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
    const std::optional<QString> text = fromGbk(gbk);
    if (!text)
        return {};
    QXmlStreamReader xml(*text);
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
