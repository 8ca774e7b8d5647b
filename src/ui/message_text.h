// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTextDocument>

namespace kpxml {

// Messages join their lines with a bare carriage return (one uses CR LF), and a Qt label breaks
// only on line feeds.
inline QString withLineFeeds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    return text;
}

// A message as a tooltip: its lines as they are, and nothing in it (a cell's text may be quoted)
// read as markup. A tooltip of plain text would take "<b>" in a cell for markup.
inline QString toolTipText(const QString &message)
{
    return Qt::convertFromPlainText(withLineFeeds(message), Qt::WhiteSpaceNormal);
}

} // namespace kpxml
