// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLatin1String>
#include <QTest>
#include <QWidget>

namespace kpxml::test {

// The window's widget of that object name; a missing one ends the test run, since every later
// step would only fail less clearly.
template<typename T>
T *widgetNamed(const QWidget &window, const char *name)
{
    T *w = window.findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

// A left click on the window's widget of that object name.
inline void clickWidget(const QWidget &window, const char *name)
{
    QTest::mouseClick(widgetNamed<QWidget>(window, name), Qt::LeftButton);
}

} // namespace kpxml::test
