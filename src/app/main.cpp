// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The users read Chinese: the toolkit's own texts (the file dialog) follow when Qt's
    // translations are installed, and stay English otherwise.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    kpxml::TForm1 form;
    // Without its buyer register the program has told the user and ends unshown.
    if (!form.started())
        return 1;
    form.show();
    return QApplication::exec();
}
