// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/data_places.h"

#include "buyers/register_file.h"
#include "settings/program_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kpxml {

namespace {

// The XDG rules: a variable that is unset, empty or relative counts as not set.
QString xdgFolder(const QString &variable, const QString &fallback)
{
    if (!variable.isEmpty() && QDir::isAbsolutePath(variable))
        return QDir::cleanPath(variable);
    return QDir::cleanPath(fallback);
}

bool exists(const PlaceFacts &facts, const QString &path)
{
    return facts.fileExists && facts.fileExists(path);
}

// Folders a package or `make install` puts programs in: data left there would be shared by every
// user and lost to the package manager, so a program there is installed even when root runs it.
bool isSystemProgramFolder(const QString &canonicalFolder)
{
    static const QStringList folders{
        QStringLiteral("/usr/bin"),       QStringLiteral("/usr/sbin"),
        QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/local/sbin"),
        QStringLiteral("/usr/games"),     QStringLiteral("/bin"),
        QStringLiteral("/sbin"),
    };
    return folders.contains(canonicalFolder);
}

} // namespace

DataPlaces decideDataPlaces(const PlaceFacts &facts)
{
    DataPlaces places;
    places.home = QDir::cleanPath(facts.home);
    places.programFolder = QDir::cleanPath(facts.programFolder);
    places.perUser = !facts.programFolderWritable || facts.systemProgramFolder;

    if (!places.perUser) {
        const QString ini = places.programFolder + u'/' + SettingsFileName;
        places.settings = {ini, ini, QString()};
        places.registerFile = places.programFolder + u'/' + RegisterFileName;
        places.defaultOutputRoot = places.programFolder;
        return places;
    }

    const QString configHome = xdgFolder(facts.xdgConfigHome, places.home + u"/.config");
    const QString dataHome = xdgFolder(facts.xdgDataHome, places.home + u"/.local/share");
    const QString userIni = configHome + u"/kpxml/" + SettingsFileName;
    const QString systemIni = facts.systemSettingsFile;
    const bool userHasIni = exists(facts, userIni);
    const bool officeHasIni = !systemIni.isEmpty() && exists(facts, systemIni);

    places.settings.writePath = userIni;
    if (userHasIni) {
        places.settings.readPath = userIni;
    } else if (officeHasIni) {
        places.settings.readPath = systemIni;
        places.settings.seedPath = systemIni;
    } else {
        places.settings.readPath = userIni; // absent: every setting at its default
    }
    places.registerFile = dataHome + u"/kpxml/" + RegisterFileName;
    places.makeMissingRegister = true;
    const QString documents = facts.documentsFolder.isEmpty()
        ? places.home + u"/Documents"
        : QDir::cleanPath(facts.documentsFolder);
    places.defaultOutputRoot = documents + u"/kpxml";
    return places;
}

PlaceFacts currentPlaceFacts(const QString &programFolder)
{
    PlaceFacts facts;
    facts.programFolder = programFolder;
    const QFileInfo folder(programFolder);
    // access(2) underneath: false on a read-only mount as well, true for root almost everywhere.
    facts.programFolderWritable = folder.isWritable();
    facts.systemProgramFolder = isSystemProgramFolder(folder.canonicalFilePath());
    facts.home = qEnvironmentVariable("HOME");
    if (facts.home.isEmpty())
        facts.home = QDir::homePath();
    facts.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    facts.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // Qt reads user-dirs.dirs, where xdg-user-dirs names the folder in the desktop's language.
    facts.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    facts.fileExists = [](const QString &path) { return QFileInfo(path).isFile(); };
    return facts;
}

QString outputRootOf(const DataPlaces &places, const QString &chosenRoot)
{
    const QString chosen = chosenRoot.trimmed();
    if (chosen.isEmpty())
        return places.defaultOutputRoot;
    if (chosen == u"~")
        return places.home;
    if (chosen.startsWith(u"~/"))
        return QDir::cleanPath(places.home + chosen.mid(1));
    if (QDir::isAbsolutePath(chosen))
        return QDir::cleanPath(chosen);
    return QDir::cleanPath((places.perUser ? places.home : places.programFolder) + u'/' + chosen);
}

} // namespace kpxml
