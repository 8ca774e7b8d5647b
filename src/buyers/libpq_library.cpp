// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "buyers/libpq_library.h"

#include <QLibrary>

namespace kpxml {

namespace {

struct LoadedLibpq
{
    LibpqFunctions functions;
    QString failure; // empty once every function is found
};

template<typename Function>
bool resolve(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

LoadedLibpq load()
{
    LoadedLibpq loaded;
    // Never unloaded: the driver's connections use it until the process ends. Major version 5
    // is libpq's interface since PostgreSQL 8.0. Windows looks in the program's folder, then on
    // the PATH, for PostgreSQL's own libpq.dll.
#ifdef Q_OS_WIN
    QLibrary library(QStringLiteral("libpq"));
    const QString install =
        QStringLiteral("请把 PostgreSQL 的 libpq.dll 及其所需的 DLL 放到 kpxml.exe 所在的文件夹，"
                       "或把 PostgreSQL 的 bin 文件夹加入 PATH");
#else
    QLibrary library(QStringLiteral("pq"), 5);
    const QString install = QStringLiteral("请安装 libpq5 软件包");
#endif
    if (!library.load()) {
        loaded.failure =
            QStringLiteral("无法载入 PostgreSQL 客户端库 libpq，购方信息库服务器不可用。%1（%2）")
                .arg(install, library.errorString());
        return loaded;
    }
    LibpqFunctions &f = loaded.functions;
    if (!resolve(library, "PQconninfoParse", f.conninfoParse)
        || !resolve(library, "PQconninfoFree", f.conninfoFree)
        || !resolve(library, "PQfreemem", f.freemem) || !resolve(library, "PQstatus", f.status))
        loaded.failure = library.errorString();
    return loaded;
}

} // namespace

const LibpqFunctions *libpq(QString *failure)
{
    static const LoadedLibpq loaded = load(); // thread-safe once
    if (!loaded.failure.isEmpty()) {
        if (failure)
            *failure = loaded.failure;
        return nullptr;
    }
    return &loaded.functions;
}

} // namespace kpxml
