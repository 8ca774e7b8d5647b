// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "buyers/register_location.h"
#include "settings/program_settings.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The users read Chinese: the toolkit's own texts (the file dialog) follow when Qt's
    // translations are installed, and stay English otherwise.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    // The settings are read once, here; the window gets plain values.
    const kpxml::ProgramFolder programDir(QCoreApplication::applicationDirPath());
    const kpxml::ProgramSettings settings = kpxml::readSettings(programDir);
    kpxml::FormServices services;
    services.appDir = programDir.path();
    services.buyerRegister = kpxml::registerLocation(settings.buyerRegister, programDir);
    services.perLineRates = settings.perLineRates;
    kpxml::TForm1 form(services);
    // Without its buyer register the program has told the user and ends unshown; the store's own
    // reason goes to standard error for the administrator.
    if (!form.started()) {
        std::fputs(qUtf8Printable(form.startFailure() + u'\n'), stderr);
        return 1;
    }
    form.show();
    return QApplication::exec();
}
