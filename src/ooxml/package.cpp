// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ooxml/package.h"

#include "model/error.h"

#include <QUrl>

#include <algorithm>
#include <cstring>
#include <memory>

namespace kpxml::ooxml {

namespace {

// Opens a zip held in memory, streams its parts through GuardedXmlParser and turns relationship
// targets into part names. Package::parse() checks an entry's facts before opening it, then feeds
// it to the parser in chunks while counting the real bytes. relationships() works out the name of
// the relationships part and runs that same parse() with a RelationshipsHandler, which calls
// resolveTarget() for each internal target. Failures found along the way are thrown as Error with
// a message for the user.
constexpr std::string_view PackageRelationshipsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::uint64_t MaxRelationshipsBytes = 16u * 1024 * 1024;
constexpr std::size_t MaxRelationships = 100000;
// The read buffer is the claimed size plus one byte, kept within these bounds: a claim of 100
// bytes gives 4096, 10000 gives 10001, and 262144 or more, or no claim, gives 262144.
constexpr int MinChunkSize = 4096;
constexpr int MaxChunkSize = 256 * 1024;

// Called from the member initialiser of Package, so NotAZip becomes an Error there; other
// exceptions pass through unchanged. An empty reason is worded as an empty file.
std::unique_ptr<ZipArchive> openedPackage(const QByteArray &bytes)
{
    try {
        return std::make_unique<ZipArchive>(bytes);
    } catch (const NotAZip &e) {
        throw Error(QStringLiteral("文件不是有效的xlsx工作簿，无法作为压缩包打开（%1）。")
                        .arg(e.reason().isEmpty() ? QStringLiteral("文件为空") : e.reason()));
    }
}

// Keeps references to the source name and the output vector, so both must outlive the parse.
// Entries are appended in document order, and duplicate ids are kept.
class RelationshipsHandler final : public XmlHandler
{
public:
    RelationshipsHandler(const std::string &source, std::vector<Relationship> &out)
        : m_source(source)
        , m_out(out)
    {
    }

    void startElement(const char *name, const char **atts) override
    {
        const char *local = localNameIn(name, PackageRelationshipsNs);
        if (!local || std::strcmp(local, "Relationship") != 0)
            return;
        const char *id = attribute(atts, "Id");
        const char *type = attribute(atts, "Type");
        const char *target = attribute(atts, "Target");
        const char *mode = attribute(atts, "TargetMode");
        // An entry without an Id, Type or Target is skipped silently instead of failing the whole
        // part.
        if (!id || !type || !target)
            return;
        // Tested before the append, so the list never grows past the limit; the throw leaves
        // through the parser, which stops and rethrows it.
        if (m_out.size() >= MaxRelationships)
            throw Error(QStringLiteral("工作簿的关系条目过多。"));
        Relationship rel;
        rel.id = id;
        rel.type = type;
        rel.external = mode && std::strcmp(mode, "External") == 0;
        // An external target is no part name, so it is not resolved and target stays empty.
        if (!rel.external)
            rel.target = resolveTarget(m_source, target);
        m_out.push_back(std::move(rel));
    }
    void endElement(const char *) override { }
    void characters(std::string_view) override { }

private:
    const std::string &m_source;
    std::vector<Relationship> &m_out;
};

} // namespace

// The strncmp fails at the terminator of a name shorter than uri, so name[uri.size()] is read only
// when it exists. The separator test rejects a longer URI that merely starts with uri. The result
// points into name and lives no longer than it.
const char *localNameIn(const char *name, std::string_view uri) noexcept
{
    if (std::strncmp(name, uri.data(), uri.size()) != 0 || name[uri.size()] != NamespaceSeparator)
        return nullptr;
    return name + uri.size() + 1;
}

const char *attribute(const char **atts, std::string_view name) noexcept
{
    for (; *atts; atts += 2) {
        if (name == *atts)
            return atts[1];
    }
    return nullptr;
}

QString partLabel(const std::string &partName)
{
    return QStringLiteral("“/") + QString::fromStdString(partName) + QStringLiteral("”");
}

Package::Package(const QByteArray &bytes)
    : m_archive(openedPackage(bytes))
{
}

Package::Package(std::unique_ptr<ZipArchive> archive)
    : m_archive(std::move(archive))
{
}

bool Package::hasPart(const std::string &partName) const
{
    return m_archive->indexOf(partName).has_value();
}

std::uint64_t Package::claimedSize(const std::string &partName) const
{
    const auto index = m_archive->indexOf(partName);
    return index ? m_archive->claimedSize(*index) : 0;
}

// Events reach the handler while the part is still being read, so when this throws the handler may
// already hold partial results.
void Package::parse(const std::string &partName, XmlHandler &handler, std::uint64_t maxBytes) const
{
    const auto index = m_archive->indexOf(partName);
    if (!index)
        throw Error(QStringLiteral("工作簿缺少部件%1。").arg(partLabel(partName)));

    const std::optional<ZipEntryFacts> entry = m_archive->facts(*index);
    if (!entry)
        throw Error(QStringLiteral("无法读取工作簿部件%1。").arg(partLabel(partName)));
    if (entry->encrypted)
        throw Error(QStringLiteral("工作簿部件%1已加密，无法读取。").arg(partLabel(partName)));
    if (!entry->methodSupported)
        throw Error(QStringLiteral("工作簿部件%1的压缩方式不受支持。").arg(partLabel(partName)));
    const QString tooLarge = QStringLiteral("工作簿部件%1过大（超过%2 MB），无法读入。")
                                 .arg(partLabel(partName))
                                 .arg(maxBytes / (1024 * 1024));
    // An early refusal when the size is known; the loop below counts the bytes again, so the cap
    // does not depend on this figure.
    if (entry->size && *entry->size > maxBytes)
        throw Error(tooLarge);

    std::optional<ZipEntryReader> file = m_archive->open(*index);
    if (!file)
        throw Error(QStringLiteral("无法打开工作簿部件%1（%2）。")
                        .arg(partLabel(partName), m_archive->errorText()));

    GuardedXmlParser parser(handler);
    // Throws in each case, so the read loop never continues after a failed parseBuffer().
    const auto xmlError = [&] {
        switch (parser.stop()) {
        case GuardedXmlParser::Stop::Doctype:
            throw Error(QStringLiteral("工作簿部件%1含有文档类型声明，不予读取。")
                            .arg(partLabel(partName)));
        case GuardedXmlParser::Stop::TooDeep:
            throw Error(QStringLiteral("工作簿部件%1已损坏（元素嵌套超过%2层）。")
                            .arg(partLabel(partName))
                            .arg(MaxElementDepth));
        default:
            throw Error(QStringLiteral("工作簿部件%1不是有效的XML（第%2行：%3）。")
                            .arg(partLabel(partName))
                            .arg(parser.line())
                            .arg(parser.errorText()));
        }
    };

    // Small parts (relationships, the workbook) get a small buffer; the size is only a hint.
    const int chunk = entry->size && *entry->size < std::uint64_t(MaxChunkSize)
        ? std::max(MinChunkSize, static_cast<int>(*entry->size) + 1)
        : MaxChunkSize;
    std::uint64_t total = 0;
    for (;;) {
        void *buffer = parser.buffer(chunk);
        if (!buffer)
            throw Error(QStringLiteral("内存不足，无法读取工作簿。"));
        const std::int64_t got = file->read(buffer, std::uint64_t(chunk));
        if (got < 0)
            throw Error(QStringLiteral("工作簿部件%1已损坏（%2）。")
                            .arg(partLabel(partName), file->errorText()));
        total += static_cast<std::uint64_t>(got);
        // Checked before the new bytes are parsed. A part of exactly maxBytes is still accepted.
        if (total > maxBytes)
            throw Error(tooLarge);
        // A read of zero bytes marks the end. It is still handed to the parser, as the final call
        // is what makes expat report an element left open or an empty part.
        const bool last = got == 0;
        if (!parser.parseBuffer(static_cast<int>(got), last))
            xmlError();
        if (last)
            break;
    }
}

std::vector<Relationship> Package::relationships(const std::string &sourcePart) const
{
    // The relationships of folder/name sit in folder/_rels/name.rels.
    const auto slash = sourcePart.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : sourcePart.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? sourcePart : sourcePart.substr(slash + 1);
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and "" gives "_rels/.rels", the
    // relationships of the package itself.
    const std::string relsPart = folder + "_rels/" + name + ".rels";
    std::vector<Relationship> out;
    if (!hasPart(relsPart))
        return out;
    RelationshipsHandler handler(sourcePart, out);
    parse(relsPart, handler, MaxRelationshipsBytes);
    return out;
}

// Starts from the folder of the source, or from the root for a leading '/', and applies the target
// segment by segment. From "xl/worksheets/sheet1.xml", the target "../media/a.png" starts with xl
// and worksheets, drops worksheets at "..", and ends as "xl/media/a.png".
std::string resolveTarget(const std::string &sourcePart, std::string_view target)
{
    // Targets are URIs: %20 and the like stand for the characters of the zip entry's name.
    const std::string decoded =
        QUrl::fromPercentEncoding(QByteArray(target.data(), qsizetype(target.size())))
            .toStdString();
    std::vector<std::string> segments;
    // A view into decoded, which must stay alive and unchanged during the walk. As decoding came
    // first, an encoded slash or dot counts like a plain one.
    std::string_view rest = decoded;
    if (!rest.empty() && rest.front() == '/') {
        rest.remove_prefix(1);
    } else {
        std::string_view base = sourcePart;
        const auto slash = base.rfind('/');
        base = slash == std::string_view::npos ? std::string_view() : base.substr(0, slash);
        while (!base.empty()) {
            const auto cut = base.find('/');
            segments.emplace_back(base.substr(0, cut));
            base = cut == std::string_view::npos ? std::string_view() : base.substr(cut + 1);
        }
    }
    while (true) {
        const auto cut = rest.find('/');
        const std::string_view seg = rest.substr(0, cut);
        if (seg == "..") {
            // Tested before pop_back(), which is undefined on an empty vector. At this point ".."
            // would climb above the package root.
            if (segments.empty())
                throw Error(QStringLiteral("工作簿的关系指向包外的位置“%1”。")
                                .arg(QString::fromStdString(decoded)));
            segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            // Empty and "." segments are dropped, so "a//./b" becomes "a/b".
            segments.emplace_back(seg);
        }
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    std::string out;
    for (const auto &s : segments) {
        if (!out.empty())
            out += '/';
        out += s;
    }
    return out;
}

} // namespace kpxml::ooxml
