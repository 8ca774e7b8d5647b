// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "buyers/register_location.h"
#include "export/export_mode.h"
#include "settings/data_places.h"
#include "settings/program_settings.h"

#include <QString>

#include <memory>
#include <optional>

namespace kpxml {

class Clock;
class FileDialog;
class MainWindow;
class Messenger;

// What the window program starts from. Left empty, the running program's folder, real message
// boxes and the system clock; tests pass their own.
struct WindowStartChoices
{
    QString programFolder;            // the program's folder
    Messenger *messenger = nullptr;   // not owned
    const Clock *clock = nullptr;     // not owned
    FileDialog *fileDialog = nullptr; // not owned
    // The buyer register kpxml.ini chose; left empty, the file DBInfo.db in the register's place.
    std::optional<RegisterLocation> buyerRegister = std::nullopt;
    // The rate mode kpxml.ini keeps: the check box "按每行税率计税" starts so.
    bool perLineRates = false;
    // Where the settings, the register and the output live (data_places.h); left empty, all
    // beside the program's folder, as for a portable program.
    std::optional<DataPlaces> places = std::nullopt;
    // The output root kpxml.ini keeps ([output] root); empty: the places' default.
    QString chosenOutputRoot = QString();
    // What the export button writes, and the e-invoice workbook's choices, as kpxml.ini keeps them.
    OutputFormat outputFormat = OutputFormat::InvoiceXml;
    EinvoiceChoices einvoice{};
};

// The window of a program that started, or why it did not.
struct StartedWindow
{
    // Null when the buyer register did not open: the user has been told, and the program must end
    // without showing a window.
    std::unique_ptr<MainWindow> window;
    // Why the register did not open, in the store's words, for the administrator (standard error).
    QString failure;
};

// Decides what the window works on and opens the buyer register (on an installed program's first
// start, making the user's empty one first), then builds the window over it.
StartedWindow startWindow(const WindowStartChoices &choices = {});

} // namespace kpxml
