// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    kpxml::TForm1 form;
    // Without its buyer register the program has told the user and ends unshown.
    if (!form.started())
        return 1;
    form.show();
    return QApplication::exec();
}
