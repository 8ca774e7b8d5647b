// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_start.h"
#include "settings/data_places.h"
#include "settings/private_data.h"
#include "settings/program_settings.h"
#include "settings/register_choice.h"
#include "ui/display_check.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Without a display Qt would abort, telling the clerk to reinstall: the window needs a
    // desktop, and the command line works without one.
    if (kpxml::displayMissing(kpxml::currentDisplayFacts(argc, argv))) {
        std::fputs(qUtf8Printable(kpxml::noDisplayMessage() + u'\n'), stderr);
        return 1;
    }
    // The window belongs to the menu entry org.kpxml.kpxml (the Wayland app id; docks match
    // windows to entries by it) and shows the entry's icon: the installed one, which an icon
    // theme may replace, else the one built into the program (the build tree, a copied folder).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kpxml.kpxml"));
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(
        QStringLiteral("org.kpxml.kpxml"), QIcon(QStringLiteral(":/icons/org.kpxml.kpxml.svg"))));
    // The users read Chinese: the toolkit's own texts (the file dialog) follow when Qt's
    // translations are installed, and stay English otherwise.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    // Where the data live is decided once, here, and the settings are read once; the window gets
    // plain values.
    const QString programFolder = QCoreApplication::applicationDirPath();
    const kpxml::DataPlaces places =
        kpxml::decideDataPlaces(kpxml::currentPlaceFacts(programFolder));
    kpxml::keepNewDataPrivate(places);
    const kpxml::ProgramSettings settings = kpxml::readSettings(places.settings);
    kpxml::WindowStartChoices choices;
    choices.programFolder = programFolder;
    choices.places = places;
    choices.buyerRegister = kpxml::registerLocation(settings.buyerRegister, places.registerFile);
    choices.perLineRates = settings.perLineRates;
    choices.chosenOutputRoot = settings.outputRoot;
    choices.outputFormat = settings.outputFormat;
    choices.einvoice = settings.einvoice;
    const kpxml::StartedWindow started = kpxml::startWindow(choices);
    // Without its buyer register the program has told the user and ends unshown; the store's own
    // reason goes to standard error for the administrator.
    if (!started.window) {
        std::fputs(qUtf8Printable(started.failure + u'\n'), stderr);
        return 1;
    }
    started.window->show();
    // `kpxml FILE`, as a file manager's "open with" starts it. Qt has taken its own options out.
    started.window->importArguments(QCoreApplication::arguments().mid(1));
    return QApplication::exec();
}
