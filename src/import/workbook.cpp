// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/sheet.h"

#include "import/compound_file.h"
#include "import/xls_reader.h"
#include "import/xlsx_reader.h"
#include "model/error.h"
#include "model/large_pages.h"

#include <QDir>
#include <QFile>

namespace kpxml {

namespace {

// The whole file is held in memory while it is read; no sales list comes near this size.
constexpr qint64 MaxWorkbookBytes = qint64(512) * 1024 * 1024;

const QByteArray ZipSignature("PK\x03\x04", 4);

QByteArray readWorkbookFile(const QString &path, const QString &shownPath)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开文件“%1”：%2").arg(shownPath, file.errorString()));
    const qint64 size = file.size();
    if (size > MaxWorkbookBytes)
        throw Error(QStringLiteral("文件“%1”过大（%2 MB），无法导入：工作簿不能超过512 MB。")
                        .arg(shownPath, QString::number(size / (1024 * 1024))));
    // Read in pieces rather than asking for the limit at once (which would allocate it), and stop
    // one piece past the limit: a device or a file that grows while it is read is refused too.
    constexpr qint64 Piece = qint64(1) << 20;
    QByteArray bytes;
    bytes.reserve(size + Piece);
    adviseLargePages(bytes.data(), static_cast<std::size_t>(bytes.capacity()));
    for (;;) {
        const qsizetype before = bytes.size();
        bytes.resize(before + Piece);
        const qint64 n = file.read(bytes.data() + before, Piece);
        if (n < 0)
            throw Error(QStringLiteral("无法读取文件“%1”：%2").arg(shownPath, file.errorString()));
        bytes.resize(before + n);
        if (bytes.size() > MaxWorkbookBytes)
            throw Error(
                QStringLiteral("文件“%1”过大，无法导入：工作簿不能超过512 MB。").arg(shownPath));
        if (n == 0)
            break;
    }
    return bytes;
}

} // namespace

std::unique_ptr<Sheet> readActiveSheet(const QString &path)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    const QByteArray bytes = readWorkbookFile(path, shownPath);
    try {
        // By content, not by name: a renamed workbook still opens, and anything else is refused
        // before a reader sees it.
        std::unique_ptr<Sheet> sheet;
        if (bytes.startsWith(ZipSignature))
            sheet = readXlsx(bytes);
        else if (CompoundFile::hasSignature(bytes))
            sheet = readXls(bytes);
        else
            throw Error(QStringLiteral("不是Excel工作簿（.xls或.xlsx）。"));
        if (!sheet)
            throw Error(QStringLiteral("没有找到可读取的工作表。"));
        return sheet;
    } catch (const ConversionError &e) {
        throw ConversionError(QStringLiteral("文件“%1”：%2").arg(shownPath, e.message()));
    } catch (const Error &e) {
        throw Error(QStringLiteral("文件“%1”：%2").arg(shownPath, e.message()));
    }
}

} // namespace kpxml
