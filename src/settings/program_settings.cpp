// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/program_settings.h"

#include <QDir>
#include <QSettings>

namespace kpxml {

namespace {
constexpr auto kPerLineRatesKey = "export/perLineRates";
} // namespace

QString settingsPath(const QString &programDir)
{
    return QDir(programDir).filePath(kSettingsFileName.toString());
}

ProgramSettings readSettings(const QString &programDir)
{
    const QSettings file(settingsPath(programDir), QSettings::IniFormat);
    ProgramSettings settings;
    settings.perLineRates = file.value(QLatin1StringView(kPerLineRatesKey), false).toBool();
    return settings;
}

bool writePerLineRates(const QString &programDir, bool perLineRates)
{
    QSettings file(settingsPath(programDir), QSettings::IniFormat);
    file.setValue(QLatin1StringView(kPerLineRatesKey), perLineRates);
    file.sync();
    return file.status() == QSettings::NoError;
}

} // namespace kpxml
