// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/workbook_drop.h"

#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QUrl>

namespace kpxml {

namespace {

// One local path: a workbook by its suffix (in any case), and not a folder.
bool isWorkbookPath(const QString &path)
{
    // A path that does not exist is not a folder either, so with the right suffix it passes;
    // whether the file can be opened shows only when it is read.
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    return path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)
        || path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
}

} // namespace

bool carriesFiles(const QMimeData &mime)
{
    return mime.hasUrls();
}

QString droppedWorkbook(const QMimeData &mime)
{
    const QList<QUrl> urls = mime.urls();
    // The count is tested first, so front() is never called on an empty list.
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return QString();
    const QString path = urls.front().toLocalFile();
    return isWorkbookPath(path) ? path : QString();
}

QString workbookArgument(const QStringList &arguments)
{
    if (arguments.size() != 1)
        return QString();
    QString path = arguments.front();
    // Only text starting with "file:" is parsed as a URL. A plain path is taken literally, so a %
    // or # in a file name keeps its meaning.
    if (path.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(path);
        if (!url.isLocalFile())
            return QString();
        path = url.toLocalFile();
    }
    if (!isWorkbookPath(path))
        return QString();
    // A relative argument is resolved against the current directory at the time of the call.
    return QFileInfo(path).absoluteFilePath();
}

QString notOneWorkbookMessage()
{
    return QStringLiteral("只能拖入一个Excel文件（.xls或.xlsx）");
}

} // namespace kpxml
