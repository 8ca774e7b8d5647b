// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/system_reason.h"

namespace kpxml {

QString systemReason(const std::error_code &error)
{
    // Compared as portable conditions, so that Windows' own codes map too.
    if (error == std::errc::no_space_on_device)
        return QStringLiteral("磁盘空间不足");
    if (error == std::errc::file_too_large)
        return QStringLiteral("文件超出系统允许的大小");
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return QStringLiteral("没有写入权限");
    if (error == std::errc::read_only_file_system)
        return QStringLiteral("磁盘是只读的");
    if (error == std::errc::file_exists || error == std::errc::not_a_directory)
        return QStringLiteral("同名的文件已存在");
    return QString::fromLocal8Bit(error.message());
}

} // namespace kpxml
