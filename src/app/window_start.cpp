// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_start.h"

#include "buyers/buyer_register.h"
#include "buyers/register_file.h"
#include "model/error.h"
#include "ui/main_window.h"
#include "ui/program_title.h"
#include "ui/widget_messenger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kpxml {

StartedWindow startWindow(const WindowStartChoices &choices)
{
    MainWindowServices services;
    services.messenger = choices.messenger;
    services.clock = choices.clock;
    services.fileDialog = choices.fileDialog;
    services.perLineRates = choices.perLineRates;
    services.outputFormat = choices.outputFormat;
    services.einvoice = choices.einvoice;

    const QString programFolder = choices.programFolder.isEmpty()
        ? QCoreApplication::applicationDirPath()
        : choices.programFolder;
    if (choices.places) {
        services.places = *choices.places;
    } else {
        PlaceFacts portable;
        portable.programFolder = programFolder;
        services.places = decideDataPlaces(portable);
    }
    services.outputRoot =
        QDir::toNativeSeparators(outputRootOf(services.places, choices.chosenOutputRoot));

    // Before the window exists, the start-up's one message has no window to stand over.
    std::unique_ptr<Messenger> ownMessenger;
    Messenger *messenger = choices.messenger;
    if (!messenger) {
        ownMessenger = std::make_unique<WidgetMessenger>(
            nullptr, programTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
        messenger = ownMessenger.get();
    }

    services.buyerRegister = std::make_unique<BuyerRegister>();
    // While a buyer command waits for another clerk's lock the window keeps painting and
    // answering, but takes no clicks or keys: no second command can start inside the first, and
    // closing waits until the command has ended.
    services.buyerRegister->setWaitHook(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    const RegisterLocation location =
        choices.buyerRegister.value_or(RegisterLocation::file(services.places.registerFile));
    // An installed program's first start makes the user's empty register; a portable one never
    // does (the run command or init-db makes it beside the program).
    bool registerMade = false;
    QString makeFailure;
    if (services.places.makeMissingRegister && location.kind == RegisterLocation::Kind::File
        && location.refusal.isEmpty()) {
        try {
            registerMade = createRegisterIfMissing(location.target);
        } catch (const Error &error) {
            makeFailure = error.message(); // opening fails next, with the start-up message
        }
    }
    if (const OpenResult opened =
            openRegisterAtStartup(*services.buyerRegister, location, *messenger);
        !opened) {
        return {nullptr, makeFailure.isEmpty() ? opened.reason : makeFailure};
    }
    if (registerMade) {
        services.startNotice = QStringLiteral("已新建空的购方信息库：%1")
                                   .arg(QDir::toNativeSeparators(location.target));
    }
    return {std::make_unique<MainWindow>(std::move(services)), QString()};
}

} // namespace kpxml
