// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The template fixtures of tests/data/einvoice (scripts/make_einvoice_templates.py writes them)
// and a way to look into a package or change one of its parts.

#include "ooxml/zip_archive.h"
#include "ooxml/zip_writer.h"
#include "support/test_data.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kpxml::test {

inline QString templateFile(const char *name)
{
    return testData(QStringLiteral("einvoice/") + QString::fromUtf8(name));
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One entry of a zip as it is stored.
struct StoredEntry
{
    std::string name;
    std::uint32_t crc = 0;
    std::uint16_t method = 0;
    QByteArray compressed; // the stored bytes, not inflated
    QByteArray inflated;
};

// Everything of an entry as the archive keeps it, to check what the writer stored beside what it
// inflates to. Empty for bytes that are no zip.
inline std::vector<StoredEntry> storedEntries(const QByteArray &bytes)
{
    std::vector<StoredEntry> out;
    std::unique_ptr<ooxml::ZipArchive> archive;
    try {
        archive = std::make_unique<ooxml::ZipArchive>(bytes);
    } catch (const ooxml::NotAZip &) {
        return out;
    }
    const auto readAll = [&](std::uint64_t i, bool stored) {
        QByteArray data;
        if (std::optional<ooxml::ZipEntryReader> file = archive->open(i, stored)) {
            char buffer[64 * 1024];
            for (std::int64_t got; (got = file->read(buffer, sizeof buffer)) > 0;)
                data.append(buffer, qsizetype(got));
        }
        return data;
    };
    for (std::uint64_t i = 0; i < archive->entryCount(); ++i) {
        const std::optional<ooxml::ZipEntryFacts> facts = archive->facts(i);
        StoredEntry e;
        e.name = archive->entryName(i);
        e.crc = facts ? facts->crc : 0;
        e.method = facts ? facts->method : 0;
        e.compressed = readAll(i, true);
        e.inflated = readAll(i, false);
        out.push_back(std::move(e));
    }
    return out;
}

// The package with the named parts' contents replaced (or added), the others kept in their order.
inline QByteArray withParts(const QByteArray &bytes, const std::map<std::string, QByteArray> &parts)
{
    std::map<std::string, QByteArray> replaced = parts;
    ooxml::ZipWriter zip;
    for (const StoredEntry &e : storedEntries(bytes)) {
        const auto part = replaced.find(e.name);
        if (part == replaced.end()) {
            zip.add(e.name, e.inflated);
        } else {
            zip.add(e.name, part->second);
            replaced.erase(part);
        }
    }
    for (const auto &[name, data] : replaced)
        zip.add(name, data);
    return zip.finish();
}

inline QByteArray partOf(const QByteArray &bytes, const std::string &name)
{
    for (const StoredEntry &e : storedEntries(bytes)) {
        if (e.name == name)
            return e.inflated;
    }
    return {};
}

} // namespace kpxml::test
