// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/window_start.h"
#include "buyers/buyer_register.h"
#include "buyers/register_file.h"
#include "model/clock.h"
#include "settings/data_places.h"
#include "support/fixed_clock.h"
#include "support/recording_messenger.h"
#include "support/test_data.h"
#include "support/widget_lookup.h"
#include "ui/file_dialog.h"
#include "ui/main_window.h"
#include "ui/status_bar.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace kpxml::test {

// A workbook of the import tests' data.
inline QString importFixture(const char *name)
{
    return testData(QStringLiteral("import/") + QLatin1String(name));
}

// Answers the file dialog with a prepared path (empty: cancelled) and keeps what it was asked.
class ScriptedFileDialog final : public FileDialog
{
public:
    QString answer;
    QStringList titles;
    QStringList filters;
    std::function<void()> whileOpen; // runs as if the user did it while the dialog is open
    QString openFileName(QWidget *, const QString &title, const QString &filter) override
    {
        titles.append(title);
        filters.append(filter);
        if (whileOpen)
            whileOpen();
        return answer;
    }
    QString folderAnswer; // the folder dialog's answer (empty: cancelled)
    QStringList folderStarts;
    QString existingFolder(QWidget *, const QString &title, const QString &startFolder) override
    {
        titles.append(title);
        folderStarts.append(startFolder);
        return folderAnswer;
    }
};

// A main window over a program folder of its own that holds an empty buyer register, with
// scripted messages, file dialog and a fixed clock.
class WindowFixture
{
public:
    explicit WindowFixture(const QList<BuyerRecord> &buyers = {})
    {
        createEmptyRegister(registerPath(ProgramFolder(dir.path())));
        if (!buyers.isEmpty()) {
            BuyerRegister db;
            if (!db.open(registerPath(ProgramFolder(dir.path()))))
                qFatal("register does not open");
            for (const BuyerRecord &buyer : buyers)
                db.append(buyer);
        }
        start(WindowStartChoices{dir.path(), &messenger, &clock, &fileDialog});
    }

    // Starts the window as the program does; form stays empty when the register did not open.
    void start(const WindowStartChoices &choices)
    {
        form.reset();
        StartedWindow started = startWindow(choices);
        form = std::move(started.window);
        startFailure = started.failure;
    }

    template<typename T>
    T *widget(const char *name) const
    {
        return widgetNamed<T>(*form, name);
    }
    void click(const char *name) { clickWidget(*form, name); }
    // The register as stored now, read through a connection of its own.
    QStringList storedNames() const { return openRegister()->buyerNames(); }
    BuyerRecord storedBuyer(const QString &name) const { return openRegister()->findByName(name); }
    std::unique_ptr<BuyerRegister> openRegister() const
    {
        auto db = std::make_unique<BuyerRegister>();
        if (!db->open(registerPath(ProgramFolder(dir.path()))))
            qFatal("register does not open");
        return db;
    }
    // kpxml.ini of a portable program: beside it.
    SettingsFile settingsFile() const
    {
        const QString ini = dir.filePath(QStringLiteral("kpxml.ini"));
        return {ini, ini, {}};
    }
    QString statusText() const { return widget<StatusBar>("statusBar")->panelText(2); }

    QTemporaryDir dir;
    RecordingMessenger messenger;
    FixedClock clock;
    ScriptedFileDialog fileDialog;
    std::unique_ptr<MainWindow> form;
    QString startFailure; // why the last start did not open the register
};

} // namespace kpxml::test
