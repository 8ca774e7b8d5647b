// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/atomic_file.h"

#include "export/system_reason.h"
#include "model/error.h"

#include <QDir>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <system_error>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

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

// Whether another program has the file open. On Windows an open file cannot be renamed over
// (the spreadsheet program keeps the files it shows open; so may the invoicing client): opening
// it without sharing then fails with a sharing violation. On Linux a rename replaces any file.
bool heldOpenElsewhere(const QString &path)
{
#ifdef Q_OS_WIN
    const HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                    DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    }
    CloseHandle(handle);
#else
    Q_UNUSED(path);
#endif
    return false;
}

// One try; false when the existing file could not be replaced because another program holds it.
bool tryWriteFileAtomically(const QString &path, const QByteArray &bytes)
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
    if (!file.commit()) {
        if (heldOpenElsewhere(path))
            return false;
        fail(path, QStringLiteral("写入或改名失败"), errno, file);
    }
    return true;
}

} // namespace

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    // A hold may be brief (a virus scanner, the search indexer looking at the file just written):
    // a few tries over about a second before the clerk is asked to close the program.
    constexpr int Tries = 8;
    for (int tried = 1; !tryWriteFileAtomically(path, bytes); ++tried) {
        if (tried == Tries)
            throw Error(
                QStringLiteral("无法保存文件“%1”：文件已被其他程序打开（请关闭打开它的程序后重试）")
                    .arg(QDir::toNativeSeparators(path)));
        QThread::msleep(150);
    }
}

} // namespace kpxml
