// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/workbook_drop.h"

#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QUrl>

namespace kpxml {

bool carriesFiles(const QMimeData &mime)
{
    return mime.hasUrls();
}

QString droppedWorkbook(const QMimeData &mime)
{
    const QList<QUrl> urls = mime.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return QString();
    const QString path = urls.front().toLocalFile();
    if (QFileInfo(path).isDir())
        return QString();
    if (!path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)
        && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return QString();
    return path;
}

} // namespace kpxml
