// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

namespace kpxml {

// Where the programs keep their data: the one decision every other part asks about.
//
// A program folder that can be written (the build tree, a copied folder) is portable: the
// settings file kpxml.ini, the buyer register DBInfo.db and the output folders all sit beside the
// program, and only the run command or `kpxml-cli init-db` makes the register.
//
// An installed program (its folder cannot be written, or it is one of the system's program
// folders such as /usr/bin or C:\Program Files, where even an administrator must not leave data)
// keeps each user's data in the user's own folders. On Linux:
//   settings  $XDG_CONFIG_HOME/kpxml/kpxml.ini (~/.config/...), or /etc/kpxml/kpxml.ini while the
//             user has none, so that an office can point every clerk at one register;
//   register  $XDG_DATA_HOME/kpxml/DBInfo.db (~/.local/share/...), made empty at the first start;
//   output    <documents folder>/kpxml, the documents folder as xdg-user-dirs names it
//             (~/文档 on a Chinese desktop, ~/Documents otherwise).
// An XDG variable that is unset, empty or not an absolute path is ignored, as the XDG base
// directory rules ask. On Windows, the same with Windows' folders:
//   settings  %APPDATA%\kpxml\kpxml.ini, or the office's %PROGRAMDATA%\kpxml\kpxml.ini while the
//             user has none;
//   register  %LOCALAPPDATA%\kpxml\DBInfo.db;
//   output    <Documents>\kpxml (the folder Explorer shows as 文档).

enum class PlaceRules { Xdg, Windows };

struct PlaceFacts
{
#ifdef Q_OS_WIN
    PlaceRules rules = PlaceRules::Windows;
#else
    PlaceRules rules = PlaceRules::Xdg;
#endif
    QString programFolder;
    bool programFolderWritable = true;
    bool systemProgramFolder = false; // /usr/bin, Program Files: installed even when writable
    QString home;
    QString xdgConfigHome; // the variables as set, possibly empty or relative
    QString xdgDataHome;
    QString appData;         // Windows: %APPDATA% and %LOCALAPPDATA% (empty: under
    QString localAppData;    // <home>\AppData, where Windows keeps them)
    QString documentsFolder; // empty: <home>/Documents
    // The office's settings file (on Windows, %PROGRAMDATA%\kpxml\kpxml.ini).
    QString systemSettingsFile = QStringLiteral("/etc/kpxml/kpxml.ini");
    std::function<bool(const QString &)> fileExists; // the settings files present now
};

// The settings file of a run: read from readPath at start; a change is written to writePath.
// When writePath does not exist yet and seedPath does, the written file starts as a copy of
// seedPath (the office's file), so that the clerk's first change does not drop the office's
// register settings.
struct SettingsFile
{
    QString readPath;
    QString writePath;
    QString seedPath;
};

struct DataPlaces
{
    bool perUser = false;
    SettingsFile settings;
    QString registerFile; // the buyer register when the settings name no server
    // Per user: a missing register file is made empty at start (and the user told once).
    bool makeMissingRegister = false;
    QString defaultOutputRoot; // where the output folders go unless the clerk chose elsewhere
    QString home;              // "~/" in a chosen output root; per user, a relative one starts here
    QString programFolder;     // portable: a relative output root starts here
};

// The decision itself, free of the file system (facts.fileExists aside). Paths are written with
// '/' separators.
DataPlaces decideDataPlaces(const PlaceFacts &facts);

// The facts of this run: the program's folder, its writability, the environment, the documents
// folder and the settings files on disk.
PlaceFacts currentPlaceFacts(const QString &programFolder);

// The output root in force: the clerk's choice kept in kpxml.ini, else the default of these
// places. A chosen "~/..." is under the home folder; another relative path starts in the program
// folder (portable) or the home folder (per user).
QString outputRootOf(const DataPlaces &places, const QString &chosenRoot);

} // namespace kpxml
