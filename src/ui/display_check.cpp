// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/display_check.h"

#include <QtGlobal>

namespace kpxml {

namespace {

// Qt takes "-platform NAME" and "--platform NAME" (and -display for xcb) before the program sees
// its arguments.
QString optionValue(const QStringList &arguments, QStringView option)
{
    // Starts after the program's name and stops before the last argument, which has no value
    // behind it: for "kpxml -platform" the result is empty.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        QStringView argument(arguments.at(i));
        // Dropping one dash makes "--platform" compare equal to "-platform".
        if (argument.startsWith(u"--"))
            argument = argument.mid(1);
        if (argument == option)
            return arguments.at(i + 1);
    }
    return {};
}

bool needsMissingDisplay(QStringView platform, const DisplayFacts &facts, bool displayOption)
{
    // "NAME:option=value" passes options to the plugin.
    const QStringView name = platform.left(platform.indexOf(u':')).trimmed();
    // A -display option stands in for DISPLAY here; the wayland case below looks at its variable
    // alone.
    if (name == u"xcb")
        return !displayOption && facts.environment("DISPLAY").isEmpty();
    // The prefix also takes in variants such as "wayland-egl".
    if (name.startsWith(u"wayland"))
        return facts.environment("WAYLAND_DISPLAY").isEmpty();
    return false;
}

} // namespace

bool displayMissing(const DisplayFacts &facts)
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
    // Windows and macOS always have their one screen.
    Q_UNUSED(facts);
    return false;
#endif
    QString platforms = optionValue(facts.arguments, u"-platform");
    if (platforms.isEmpty())
        platforms = facts.environment("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        platforms = facts.environment("XDG_SESSION_TYPE") == u"wayland"
            ? QStringLiteral("wayland;xcb")
            : QStringLiteral("xcb");
    const bool displayOption = !optionValue(facts.arguments, u"-display").isEmpty();
    // One platform that can start is enough. With "wayland;xcb" and only DISPLAY set, wayland
    // fails the test, xcb passes it, and the result is false.
    for (const QStringView platform : QStringView(platforms).split(u';', Qt::SkipEmptyParts)) {
        if (!needsMissingDisplay(platform, facts, displayOption))
            return false;
    }
    return true;
}

QString noDisplayMessage()
{
    return QStringLiteral("kpxml 是图形界面程序，需要在图形桌面中运行（找不到显示：DISPLAY 和 "
                          "WAYLAND_DISPLAY 都没有设置）；没有图形桌面时请用命令行程序 "
                          "kpxml-cli（kpxml-cli --help 列出它的命令）。");
}

DisplayFacts currentDisplayFacts(int argc, char **argv)
{
    DisplayFacts facts;
    for (int i = 0; i < argc; ++i)
        facts.arguments.append(QString::fromLocal8Bit(argv[i]));
    // An unset variable and an empty one both come back as an empty string, so the checks treat
    // them alike. The lookup runs at each call, not here, and needs no application object.
    facts.environment = [](const char *name) { return qEnvironmentVariable(name); };
    return facts;
}

} // namespace kpxml
