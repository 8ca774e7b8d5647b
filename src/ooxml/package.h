// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The zip package of an .xlsx workbook (or another OOXML document) held in memory: finding its parts, streaming a part
// through a namespace-aware XML parser, and following its relationships.

#include "ooxml/guarded_xml_parser.h"
#include "ooxml/zip_archive.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kpxml::ooxml {

// Parts larger than this once uncompressed are refused (a sheet that is streamed has its own,
// larger cap).
inline constexpr std::uint64_t MaxPartBytes = 256ull * 1024 * 1024;

// The local name when `name` is in namespace `uri`, else nullptr.
const char *localNameIn(const char *name, std::string_view uri) noexcept;
// The value of attribute `name` (as the parser names it), or nullptr.
const char *attribute(const char **atts, std::string_view name) noexcept;

struct Relationship
{
    std::string id;
    std::string type;
    std::string target; // the part name it points to, resolved, without a leading '/'
    bool external = false;
};

class Package
{
public:
    // Throws kpxml::Error when the bytes are no readable zip.
    explicit Package(const QByteArray &bytes);
    // Over an archive already open, for a reader that words the zip's own faults itself.
    explicit Package(std::unique_ptr<ZipArchive> archive);

    const ZipArchive &archive() const { return *m_archive; }

    bool hasPart(const std::string &partName) const;
    // The uncompressed size the zip claims for the part (0 when unknown); an estimate only.
    std::uint64_t claimedSize(const std::string &partName) const;
    // Streams the part through the parser. Throws kpxml::Error when it is missing, larger than
    // maxBytes once uncompressed, damaged, encrypted, or not well-formed XML, and as damaged at
    // the first element nested deeper than 64 (real parts nest about five deep).
    void parse(const std::string &partName, XmlHandler &handler, std::uint64_t maxBytes) const;

    // The relationships of a part (those of the package itself for ""); none when it has no
    // relationships part.
    std::vector<Relationship> relationships(const std::string &sourcePart) const;

private:
    std::unique_ptr<ZipArchive> m_archive;
};

// The part a relative or absolute target of `sourcePart` names ("" for the package root).
// Throws kpxml::Error when it leaves the package.
std::string resolveTarget(const std::string &sourcePart, std::string_view target);

// Quoted part name for messages.
QString partLabel(const std::string &partName);

} // namespace kpxml::ooxml
