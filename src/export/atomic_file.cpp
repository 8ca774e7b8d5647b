// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/atomic_file.h"

#include "model/error.h"

#include <QDir>
#include <QSaveFile>

namespace kpxml {

namespace {

[[noreturn]] void fail(const QString &path, const QString &what, const QSaveFile &file)
{
    throw Error(QStringLiteral("无法保存文件“%1”：%2（%3）")
                    .arg(QDir::toNativeSeparators(path), what, file.errorString()));
}

} // namespace

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to "<name>.XXXXXX" (or an unnamed file) and removes it again unless
    // commit() succeeds.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(path, QStringLiteral("无法创建文件"), file);
    if (file.write(bytes) != bytes.size())
        fail(path, QStringLiteral("写入失败"), file);
    if (!file.commit())
        fail(path, QStringLiteral("写入或改名失败"), file);
}

} // namespace kpxml
