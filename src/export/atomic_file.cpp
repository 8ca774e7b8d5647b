// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/atomic_file.h"

#include "export/system_reason.h"
#include "model/error.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>
#include <system_error>

namespace kpxml {

namespace {

[[noreturn]] void fail(const QString &path, const QString &what, int error, const QSaveFile &file)
{
    // errno names the reason where the system sets it; Qt's own text otherwise (it reads
    // "Unknown error" after a short write, which is how a full disk often shows).
    const QString reason = error != 0
        ? systemReason(std::error_code(error, std::generic_category()))
        : file.errorString();
    throw Error(QStringLiteral("无法保存文件“%1”：%2（%3）")
                    .arg(QDir::toNativeSeparators(path), what, reason));
}

} // namespace

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to "<name>.XXXXXX" (or an unnamed file) and removes it again unless
    // commit() succeeds. Unbuffered, every write reaches the system at once and its failure is
    // seen here: through Qt's buffer, a write cut short by a full disk or a file-size limit let
    // commit() succeed with a truncated file.
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(path, QStringLiteral("无法创建文件"), errno, file);
    // A write may be cut short (the disk fills up); the next one then says why.
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            fail(path, QStringLiteral("写入失败"), errno, file);
        done += n;
    }
    errno = 0;
    if (!file.commit())
        fail(path, QStringLiteral("写入或改名失败"), errno, file);
}

} // namespace kpxml
