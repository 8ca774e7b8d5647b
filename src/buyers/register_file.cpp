// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "buyers/register_file.h"

#include "buyers/buyer_register.h"
#include "buyers/register_back_end.h"
#include "model/error.h"
#include "model/messenger.h"
#include "model/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <atomic>

namespace kpxml {

namespace {

std::atomic<unsigned> nextBuildNumber{0};

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Creates the table in the (empty) file at path through a connection that lives only here.
// Answers the store's text on failure, empty text on success.
QString buildTable(const QString &path)
{
    const QString connectionName =
        QStringLiteral("kpxml_register_build_") + QString::number(nextBuildNumber.fetch_add(1));
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(makeFileBackEnd(path)->createTable()))
                failure = query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return failure;
}

} // namespace

QString registerPath(const ProgramFolder &programDir)
{
    return programDir.filePath(RegisterFileName);
}

void createEmptyRegister(const QString &path, RegisterAccess access)
{
    // A dangling symbolic link is "something there" too: exists() would follow it and say no.
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink())
        throw Error(QStringLiteral("购方信息库文件已存在，未作任何改动：%1").arg(nativePath(path)));

    // The temporary file sits in the same folder, so the final rename stays on one file system.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                             + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        throw Error(QStringLiteral("无法在文件夹中创建购方信息库：%1（%2）")
                        .arg(nativePath(target.absolutePath()), temporary.errorString()));
    }
    temporary.close();
    const QString failure = buildTable(temporary.fileName());
    if (!failure.isEmpty()) {
        throw Error(QStringLiteral("无法创建购方信息库：%1（%2）").arg(nativePath(path), failure));
    }
    // QTemporaryFile creates the file for its owner only; a shared register is an ordinary file.
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (access == RegisterAccess::Everyone)
        mode |= QFileDevice::ReadGroup | QFileDevice::ReadOther;
    temporary.setPermissions(mode);
    // rename() never replaces an existing file, so a file that appeared meanwhile is kept.
    if (!temporary.rename(path)) {
        throw Error(QStringLiteral("无法创建购方信息库：%1（%2）")
                        .arg(nativePath(path), temporary.errorString()));
    }
    temporary.setAutoRemove(false);
}

bool createRegisterIfMissing(const QString &path)
{
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink())
        return false;
    const QString folder = target.absolutePath();
    const bool folderMade = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("无法创建购方信息库所在的文件夹：%1").arg(nativePath(folder)));
    // The folder made here is the user's alone (the parents mkpath made follow the umask); one
    // that was there keeps its mode.
    if (folderMade) {
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    try {
        createEmptyRegister(path, RegisterAccess::OwnerOnly);
    } catch (const Error &) {
        // Another start of the program made it meanwhile: that one is as good.
        if (QFileInfo(path).isFile())
            return false;
        throw;
    }
    return true;
}

QString registerConnectionMessage()
{
    return QStringLiteral("数据库服务器连接出现问题！\r\n\r\n请联系管理员检查解决！");
}

void createServerRegister(const QString &connection)
{
    const auto backEnd = makeServerBackEnd(connection);
    const QString connectionName =
        QStringLiteral("kpxml_register_build_") + QString::number(nextBuildNumber.fetch_add(1));
    QString failure;
    bool existed = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(backEnd->driver(), connectionName);
        failure = backEnd->configure(db);
        if (failure.isEmpty() && !db.open())
            failure = db.lastError().text();
        if (failure.isEmpty()) {
            // No IF NOT EXISTS: the server's own refusal tells a table that was there from one
            // made now, and one statement cannot leave half a table.
            QSqlQuery query(db);
            if (!query.exec(backEnd->createTable())) {
                existed = query.lastError().nativeErrorCode() == u"42P07"; // duplicate_table
                failure = query.lastError().text();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (existed)
        throw Error(QStringLiteral("数据库中已有购方信息表 CustomerInfo，未作任何改动"));
    if (!failure.isEmpty())
        throw Error(QStringLiteral("无法在数据库服务器上新建购方信息表：%1").arg(failure));
}

OpenResult openRegisterAtStartup(BuyerRegister &buyers, const RegisterLocation &location,
                                 Messenger &messenger)
{
    OpenResult opened = buyers.open(location);
    if (!opened)
        messenger.plainMessage(registerConnectionMessage());
    return opened;
}

} // namespace kpxml
