// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace kpxml::test {

// Points HOME and XDG_* at a temporary folder for the test's lifetime, so that Qt and the widgets
// never write into the real home of whoever runs the tests. scripts/test_env.sh does the same for
// a whole test run; a widget test does it again for itself because it is also started without that
// script (ctest by hand, a debugger), and a window must never touch the real settings.
class IsolatedHome
{
public:
    IsolatedHome()
    {
        const QString root = m_dir.path();
        const char *const vars[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                    "XDG_CACHE_HOME", "XDG_STATE_HOME",  "XDG_RUNTIME_DIR"};
        for (const char *var : vars) {
            const QString path = root + u'/' + QString::fromLatin1(var).toLower();
            QDir().mkpath(path);
            qputenv(var, QFile::encodeName(path));
        }
        QFile::setPermissions(root + QStringLiteral("/xdg_runtime_dir"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace kpxml::test

#define KPXML_WIDGET_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        kpxml::test::IsolatedHome home;                                                            \
        QApplication app(argc, argv);                                                              \
        TestClass testObject;                                                                      \
        return QTest::qExec(&testObject, argc, argv);                                              \
    }
