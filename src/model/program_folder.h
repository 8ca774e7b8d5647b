// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QString>
#include <QStringView>

#include <utility>

namespace kpxml {

// The folder the program runs from: the buyer register, kpxml.ini and the export folders live in
// it. Given with or without a trailing separator, it is kept without one, and every path in it is
// made by filePath(), so no caller adds or removes a separator of its own.
class ProgramFolder
{
public:
    explicit ProgramFolder(QString path)
        : m_path(std::move(path))
    {
        while (m_path.endsWith(u'/') || m_path.endsWith(u'\\'))
            m_path.chop(1);
    }

    // The folder without a trailing separator (empty for the root folder).
    const QString &path() const { return m_path; }
    // A file or folder in it: relative may name several levels ("开票软件手工导入数据/甲公司").
    // Written with the platform's own separator, since these paths reach the user's messages.
    QString filePath(QStringView relative) const
    {
        return QDir::toNativeSeparators(m_path + u'/' + relative);
    }

private:
    QString m_path;
};

} // namespace kpxml
