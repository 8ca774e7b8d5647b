// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/data_places.h"

#include "buyers/register_file.h"
#include "settings/program_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace kpxml {

namespace {

// The XDG rules: a variable that is unset, empty or relative counts as not set.
QString xdgFolder(const QString &variable, const QString &fallback)
{
    if (!variable.isEmpty() && QDir::isAbsolutePath(variable))
        return QDir::cleanPath(variable);
    return QDir::cleanPath(fallback);
}

// A folder Windows names in an environment variable, with '/' separators.
QString windowsFolder(const QString &variable, const QString &fallback)
{
    // Backslashes by hand: QDir::fromNativeSeparators() changes them only on Windows.
    return QDir::cleanPath(QString(variable.isEmpty() ? fallback : variable).replace(u'\\', u'/'));
}

bool exists(const PlaceFacts &facts, const QString &path)
{
    return facts.fileExists && facts.fileExists(path);
}

#ifdef Q_OS_WIN
// The folders Windows installs programs into (the 64-bit, the 32-bit one): an administrator can
// write there, but a program there is installed.
bool isSystemProgramFolder(const QString &canonicalFolder)
{
    for (const char *variable : {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"}) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        const QString root = QDir::cleanPath(QDir::fromNativeSeparators(value));
        if (canonicalFolder.compare(root, Qt::CaseInsensitive) == 0
            || canonicalFolder.startsWith(root + u'/', Qt::CaseInsensitive))
            return true;
    }
    return false;
}
#else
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
#endif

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

    const bool windows = facts.rules == PlaceRules::Windows;
    const QString configHome = windows
        ? windowsFolder(facts.appData, places.home + u"/AppData/Roaming")
        : xdgFolder(facts.xdgConfigHome, places.home + u"/.config");
    const QString dataHome = windows
        ? windowsFolder(facts.localAppData, places.home + u"/AppData/Local")
        : xdgFolder(facts.xdgDataHome, places.home + u"/.local/share");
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
#ifdef Q_OS_WIN
    // Windows answers isWritable() from the read-only flag alone; whether this user may create a
    // file here (not under Program Files without elevation) only a try tells.
    QTemporaryFile probe(programFolder + QStringLiteral("/.kpxml-XXXXXX"));
    facts.programFolderWritable = probe.open();
    facts.systemProgramFolder = isSystemProgramFolder(folder.canonicalFilePath());
    facts.home = QDir::homePath();
    facts.appData = qEnvironmentVariable("APPDATA");
    facts.localAppData = qEnvironmentVariable("LOCALAPPDATA");
    const QString programData = qEnvironmentVariable("PROGRAMDATA");
    facts.systemSettingsFile = programData.isEmpty()
        ? QString()
        : QDir::cleanPath(QDir::fromNativeSeparators(programData)) + u"/kpxml/" + SettingsFileName;
#else
    // access(2) underneath: false on a read-only mount as well, true for root almost everywhere.
    facts.programFolderWritable = folder.isWritable();
    facts.systemProgramFolder = isSystemProgramFolder(folder.canonicalFilePath());
    facts.home = qEnvironmentVariable("HOME");
    if (facts.home.isEmpty())
        facts.home = QDir::homePath();
    facts.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    facts.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
#endif
    // On Linux Qt reads user-dirs.dirs, where xdg-user-dirs names the folder in the desktop's
    // language; on Windows it asks the system for the Documents folder.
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
