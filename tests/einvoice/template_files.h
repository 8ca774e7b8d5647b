// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The template fixtures of tests/data/einvoice (scripts/make_einvoice_templates.py writes them)
// and a way to look into a package or change one of its parts.

#include "ooxml/zip_writer.h"
#include "support/test_data.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

#include <map>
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

// libzip's own view of the entries, to check what the writer stored beside what it inflates to.
inline std::vector<StoredEntry> storedEntries(const QByteArray &bytes)
{
    std::vector<StoredEntry> out;
    zip_source_t *source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, nullptr);
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, nullptr);
    if (!archive) {
        zip_source_free(source);
        return out;
    }
    const auto read = [&](zip_uint64_t i, zip_flags_t flags, zip_uint64_t size) {
        QByteArray data(qsizetype(size), '\0');
        zip_file_t *f = zip_fopen_index(archive, i, flags);
        if (f) {
            data.resize(qsizetype(zip_fread(f, data.data(), size)));
            zip_fclose(f);
        }
        return data;
    };
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        StoredEntry e;
        e.name = st.name;
        e.crc = st.crc;
        e.method = st.comp_method;
        e.compressed = read(zip_uint64_t(i), ZIP_FL_COMPRESSED, st.comp_size);
        e.inflated = read(zip_uint64_t(i), 0, st.size);
        out.push_back(std::move(e));
    }
    zip_discard(archive);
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
