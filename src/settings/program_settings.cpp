// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/program_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace kpxml {

namespace {
constexpr auto PerLineRatesKey = "export/perLineRates";
constexpr auto OutputRootKey = "output/root";
constexpr int MaxLockWaitSeconds = 600;
constexpr auto OutputFormatKey = "export/format";
constexpr auto InvoiceKindKey = "einvoice/invoiceType";
constexpr auto TemplateKey = "einvoice/template";
constexpr QStringView EinvoiceFormat = u"einvoice";
constexpr QStringView XmlFormat = u"xml";

// Writes one key. The user's file does not exist before a user's first change: it is made, and
// starts as the office's file, or the office's register would vanish with that change.
bool writeKey(const SettingsFile &file, QLatin1StringView key, const QVariant &value)
{
    const QFileInfo target(file.writePath);
    if (!target.exists()) {
        if (!QDir().mkpath(target.absolutePath()))
            return false;
        if (!file.seedPath.isEmpty() && QFileInfo(file.seedPath).isFile()) {
            if (!QFile::copy(file.seedPath, file.writePath))
                return false;
            // A copy keeps the office file's mode, often read-only; the user's file takes changes.
            QFile::setPermissions(file.writePath,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
    }
    QSettings settings(file.writePath, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// One value of a libpq connection string, in single quotes with \\ and \' escaped, so that any
// character (blanks included) reaches libpq as it was written.
QString connectionValue(const QString &value)
{
    QString quoted = value;
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + quoted + u'\'';
}

// INI reads "a,b" as a list; a key's text is what was written, commas included (libpq takes
// several hosts that way).
QString keyText(const QSettings &file, const QString &key)
{
    const QVariant value = file.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

RegisterSettings readRegisterSettings(QSettings &file)
{
    RegisterSettings settings;
    file.beginGroup(QStringLiteral("register"));
    const QString driver = keyText(file, QStringLiteral("driver")).trimmed().toLower();
    if (file.contains(QStringLiteral("password"))) {
        // Refused rather than ignored: a password in a file beside the program is readable by
        // anyone who can start the program. libpq's password file is the place for it.
        settings.problem = QStringLiteral(
            "kpxml.ini 的 [register] 中不能写密码（password）：请删去它，改用 libpq 的密码文件 "
            "~/.pgpass、PGPASSFILE 或服务文件");
    } else if (driver == u"postgresql") {
        settings.onServer = true;
        // kpxml.ini key -> libpq keyword; an absent or empty key leaves libpq's own default.
        const std::pair<const char16_t *, const char16_t *> keys[] = {
            {u"host", u"host"}, {u"port", u"port"},       {u"database", u"dbname"},
            {u"user", u"user"}, {u"sslmode", u"sslmode"}, {u"service", u"service"},
        };
        QStringList parts;
        for (const auto &[key, keyword] : keys) {
            const QString value = keyText(file, QString::fromUtf16(key));
            if (!value.isEmpty())
                parts.append(QString::fromUtf16(keyword) + u'=' + connectionValue(value));
        }
        settings.connection = parts.join(u' ');
    } else if (!driver.isEmpty() && driver != u"sqlite") {
        settings.problem =
            QStringLiteral(
                "kpxml.ini 的 [register] driver=%1 无法识别：只能是 sqlite 或 postgresql")
                .arg(driver);
    }
    if (const QString wait = keyText(file, QStringLiteral("lockTimeout")).trimmed();
        !wait.isEmpty()) {
        bool isNumber = false;
        const int seconds = wait.toInt(&isNumber);
        if (isNumber && seconds >= 1 && seconds <= MaxLockWaitSeconds)
            settings.lockWait = std::chrono::seconds(seconds);
        else if (settings.problem.isEmpty())
            // Refused like an unknown driver: guessing a wait could leave a clerk waiting for
            // ever (0 turns PostgreSQL's limit off) or give up on every colleague's save.
            settings.problem = QStringLiteral("kpxml.ini 的 [register] lockTimeout=%1 无法识别："
                                              "应为 1 到 %2 之间的整数（秒）")
                                   .arg(wait)
                                   .arg(MaxLockWaitSeconds);
    }
    file.endGroup();
    return settings;
}

} // namespace

ProgramSettings readSettings(const SettingsFile &file)
{
    QSettings ini(file.readPath, QSettings::IniFormat);
    ProgramSettings settings;
    settings.perLineRates = ini.value(QLatin1StringView(PerLineRatesKey), false).toBool();
    settings.buyerRegister = readRegisterSettings(ini);
    settings.outputRoot = keyText(ini, QString::fromLatin1(OutputRootKey)).trimmed();
    settings.outputFormat =
        keyText(ini, QString::fromLatin1(OutputFormatKey)).trimmed().toLower() == EinvoiceFormat
        ? OutputFormat::EinvoiceWorkbook
        : OutputFormat::InvoiceXml;
    settings.einvoice.invoiceKind = keyText(ini, QString::fromLatin1(InvoiceKindKey)).trimmed();
    // Not trimmed: a file name may end in a blank.
    settings.einvoice.templatePath = keyText(ini, QString::fromLatin1(TemplateKey));
    return settings;
}

bool writePerLineRates(const SettingsFile &file, bool perLineRates)
{
    return writeKey(file, QLatin1StringView(PerLineRatesKey), perLineRates);
}

bool writeOutputRoot(const SettingsFile &file, const QString &root)
{
    return writeKey(file, QLatin1StringView(OutputRootKey), root);
}

bool writeOutputFormat(const SettingsFile &file, OutputFormat format)
{
    return writeKey(
        file, QLatin1StringView(OutputFormatKey),
        (format == OutputFormat::EinvoiceWorkbook ? EinvoiceFormat : XmlFormat).toString());
}

bool writeEinvoiceChoices(const SettingsFile &file, const EinvoiceChoices &choices)
{
    return writeKey(file, QLatin1StringView(InvoiceKindKey), choices.invoiceKind)
        && writeKey(file, QLatin1StringView(TemplateKey), choices.templatePath);
}

} // namespace kpxml
