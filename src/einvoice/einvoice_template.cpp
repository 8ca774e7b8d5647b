// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/einvoice_template.h"

#include "einvoice/template_parts.h"
#include "model/error.h"
#include "ooxml/cell_reference.h"
#include "ooxml/package.h"
#include "ooxml/positioned_xml.h"
#include "ooxml/shared_strings.h"
#include "ooxml/workbook_part.h"
#include "ooxml/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <cstring>
#include <map>
#include <utility>

namespace kpxml::einvoice {

namespace {

using ooxml::CellRange;
using ooxml::PartTooLarge;
using ooxml::RangeReference;
using ooxml::ZipArchive;

// The platform's template inflates to about 6 MB; this leaves room for growth and keeps a file
// that would inflate to gigabytes out.
constexpr std::uint64_t MaxTemplateBytes = 50ull * 1024 * 1024;
constexpr std::uint64_t MaxEntries = 10'000;
// The zip's numbers of the two compression methods spreadsheet programs use.
constexpr std::uint16_t StoredMethod = 0;
constexpr std::uint16_t DeflatedMethod = 8;
// Defined names may stand for other names; a chain longer than this is a loop.
constexpr int MaxNameHops = 8;

const QString InvoicesSheetName = QStringLiteral("1-发票基本信息");
const QString LinesSheetName = QStringLiteral("2-发票明细信息");

// A refusal worded for the clerk, to pass on as it is.
class TemplateRefusal : public Error
{
public:
    using Error::Error;
};

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Why the template could not be opened, in the clerk's words: Qt's own text is English, and
// differs between the systems. The system's text goes into the error's details.
QString openFailureReason(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("文件不存在");
    if (info.isDir())
        return QStringLiteral("这是一个文件夹，不是文件");
    if (!info.isReadable())
        return QStringLiteral("没有读取权限");
    // Another program holds it without sharing (Windows), or the system refused it otherwise.
    return QStringLiteral("无法打开文件，可能正被其他程序使用");
}

// The import's messages end in "。"; here they are embedded in a sentence of their own.
QString reasonOf(const Error &e)
{
    QString text = e.message();
    while (text.endsWith(u'。'))
        text.chop(1);
    return text;
}

// Every refusal of a template that is damaged or not as the platform writes it: one sentence that
// names the template and sends the clerk back to the platform for a fresh copy.
[[noreturn]] void refuseTemplate(const QString &path, const QString &fault)
{
    throw TemplateRefusal(QStringLiteral("数电发票模板“%1”%2，请从电子发票服务平台重新下载。")
                              .arg(shown(path), fault));
}

[[noreturn]] void refuseDamaged(const QString &path, const Error &e)
{
    refuseTemplate(path, QStringLiteral("已损坏：%1").arg(reasonOf(e)));
}

[[noreturn]] void refuseTooLarge(const QString &path)
{
    refuseTemplate(path,
                   QStringLiteral("过大（解压后超过%1 MB），不是电子发票服务平台的批量开具模板")
                       .arg(MaxTemplateBytes / (1024 * 1024)));
}

// Reads a part through for nothing but its well-formedness.
class WellFormedCheck final : public ooxml::XmlHandler
{
public:
    void startElement(const char *, const char **) override { }
    void endElement(const char *) override { }
    void characters(std::string_view) override { }
};

bool isXmlPart(const std::string &name)
{
    const QByteArray lower = QByteArray::fromStdString(name).toLower();
    return lower.endsWith(".xml") || lower.endsWith(".rels");
}

// The rows kpxml adds to a filled sheet are UTF-8, so the sheet must be UTF-8 too: a part that
// declares another encoding would come out garbled or not well-formed. Returns what the part is
// instead, or nothing when it is UTF-8.
std::optional<QString> notUtf8(const QByteArray &xml)
{
    if (xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16");
    // No character of UTF-8 XML is a zero byte; UTF-16 and UTF-32 without a byte order mark are
    // full of them.
    if (xml.contains('\0'))
        return QStringLiteral("UTF-16");
    const QByteArray body = xml.startsWith("\xEF\xBB\xBF") ? xml.sliced(3) : xml;
    if (!body.startsWith("<?xml"))
        return std::nullopt;
    const qsizetype end = body.indexOf("?>");
    static const QRegularExpression encoding(
        QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch match = encoding.match(
        QString::fromLatin1(body.first(std::min<qsizetype>(end < 0 ? body.size() : end, 512))));
    if (!match.hasMatch())
        return std::nullopt;
    const QString declared = match.captured(1);
    if (declared.compare(QLatin1StringView("UTF-8"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return declared;
}

// The workbook's defined names by name in capitals, as formulas refer to them.
using DefinedNames = QHash<QString, std::vector<ooxml::DefinedName>>;

// Row 2's rule texts are typed by hand: "(限20字符)", "（限20字符）", "（限20字符)", with blanks,
// tabs and line breaks around; digits may be full-width.
std::optional<int> lengthLimit(const QString &rule)
{
    static const QRegularExpression pattern(QStringLiteral("限\\s*(\\d+)\\s*个?\\s*字符"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(rule);
    if (!match.hasMatch())
        return std::nullopt;
    int value = 0;
    for (const QChar c : match.capturedView(1)) {
        value = value * 10 + c.digitValue();
        if (value > 1'000'000)
            return std::nullopt;
    }
    return value;
}

// An inline list: "\"是,否\"" gives 是 and 否 ("" inside stands for one ").
QStringList inlineList(QStringView source)
{
    QString body = source.sliced(1, source.size() - (source.endsWith(u'"') ? 2 : 1)).toString();
    body.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    QStringList out;
    for (const QString &value : body.split(u',')) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

// Where a list's values come from once its source is resolved.
struct ListSource
{
    QStringList inlineValues;            // an inline list
    std::optional<RangeReference> range; // or a range of cells
};

ListSource resolveSource(QString source, int sheetIndex, const QString &sheetName,
                         const DefinedNames &names)
{
    ListSource out;
    for (int hop = 0; hop <= MaxNameHops; ++hop) {
        source = source.trimmed();
        if (source.startsWith(u'='))
            source = source.sliced(1).trimmed();
        if (source.startsWith(u'"')) {
            out.inlineValues = inlineList(source);
            return out;
        }
        const auto named = names.constFind(source.toUpper());
        if (named != names.constEnd()) {
            const ooxml::DefinedName *pick = nullptr;
            for (const ooxml::DefinedName &n : *named) {
                if (n.localSheet == sheetIndex)
                    pick = &n;
                else if (!n.localSheet && !pick)
                    pick = &n;
            }
            if (pick) {
                source = pick->formula;
                continue;
            }
        }
        out.range = ooxml::parseRangeReference(source);
        if (out.range && out.range->sheet.isEmpty())
            out.range->sheet = sheetName;
        // Anything else (INDIRECT(…) of the cascading region lists, say) gives no fixed values.
        return out;
    }
    return out;
}

QString normalizedHeader(QStringView text)
{
    QString out = text.toString();
    out.remove(u'\n');
    out.remove(u'\r');
    return out.trimmed();
}

class TemplateReader
{
public:
    explicit TemplateReader(const QString &path)
        : m_path(path)
    {
    }

    // From the file, or from `bytes` when given.
    std::shared_ptr<const Template::Parts> read(std::optional<QByteArray> bytes = std::nullopt);

private:
    QByteArray readFile() const;
    void readEntries();
    const QByteArray &readPart(const std::string &partName);
    void readWorkbook();
    void readSharedStrings();
    std::string sheetPart(const QString &name) const;
    FilledSheet readFilledSheet(const QString &name);
    void resolveDropDowns(std::array<FilledSheet, 2> &sheets);

    const QString &m_path;
    QByteArray m_bytes;
    std::unique_ptr<ooxml::Package> m_package;
    const ZipArchive *m_zip = nullptr;         // the package's
    std::uint64_t m_budget = MaxTemplateBytes; // what the parts read so far leave of the cap
    QHash<QByteArray, QByteArray> m_inflated;  // every entry by its name in lower case
    std::string m_workbookPart;
    ooxml::WorkbookContents m_workbook;
    DefinedNames m_names;
    std::vector<QString> m_sharedStrings;
};

QByteArray TemplateReader::readFile() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取数电发票模板“%1”：%2。")
                        .arg(shown(m_path), openFailureReason(m_path)),
                    file.errorString());
    if (static_cast<std::uint64_t>(file.size()) > MaxTemplateBytes)
        refuseTooLarge(m_path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("无法读取数电发票模板“%1”：读取时出错。").arg(shown(m_path)),
                    file.errorString());
    return bytes;
}

// Every entry is read through once, so that no damage passes into a filled copy unseen: the copy
// takes the untouched entries as they are stored, and libzip then finds a duplicate name, an
// encrypted entry or an unknown compression only while writing, and a wrong CRC or size never.
void TemplateReader::readEntries()
{
    if (m_zip->entryCount() > MaxEntries)
        refuseTemplate(
            m_path,
            QStringLiteral("的部件多于%1个，不是电子发票服务平台的批量开具模板").arg(MaxEntries));
    for (std::uint64_t i = 0; i < m_zip->entryCount(); ++i) {
        const std::string name = m_zip->entryName(i);
        const QByteArray key = QByteArray::fromStdString(name).toLower();
        const QString part = ooxml::partLabel(name);
        if (m_inflated.contains(key))
            refuseTemplate(m_path, QStringLiteral("中有两个同名的部件%1").arg(part));
        const std::optional<ooxml::ZipEntryFacts> facts = m_zip->facts(i);
        if (!facts)
            refuseTemplate(m_path, QStringLiteral("已损坏：无法读取部件%1").arg(part));
        if (facts->encrypted)
            refuseTemplate(m_path, QStringLiteral("的部件%1已加密").arg(part));
        // Stored or deflated, as every spreadsheet program writes: a copied entry in any other
        // method is one that a reader of the copy may not open.
        if (facts->method != StoredMethod && facts->method != DeflatedMethod)
            refuseTemplate(m_path, QStringLiteral("的部件%1的压缩方式无法识别").arg(part));
        QByteArray bytes;
        try {
            bytes = m_zip->read(i, m_budget);
            // libzip checks the CRC as it reads, not the size the archive records.
            if (static_cast<std::uint64_t>(bytes.size()) != m_zip->claimedSize(i))
                throw Error(QStringLiteral("部件%1已损坏（实际大小与记录不符）").arg(part));
            if (isXmlPart(name)) {
                WellFormedCheck check;
                ooxml::parseWhole(bytes, name, check);
            }
        } catch (const PartTooLarge &) {
            refuseTooLarge(m_path);
        } catch (const Error &e) {
            refuseDamaged(m_path, e);
        }
        m_budget -= static_cast<std::uint64_t>(bytes.size());
        m_inflated.insert(key, std::move(bytes));
    }
}

const QByteArray &TemplateReader::readPart(const std::string &partName)
{
    const auto found = m_inflated.constFind(QByteArray::fromStdString(partName).toLower());
    if (found == m_inflated.constEnd())
        throw Error(QStringLiteral("缺少部件%1").arg(ooxml::partLabel(partName)));
    return *found;
}

void TemplateReader::readWorkbook()
{
    m_workbookPart = ooxml::workbookPartOf(*m_package).value_or(std::string());
    if (m_workbookPart.empty() || !m_zip->indexOf(m_workbookPart))
        throw Error(QStringLiteral("找不到工作簿部件"));
    ooxml::WorkbookHandler handler(m_workbook);
    ooxml::parseWhole(readPart(m_workbookPart), m_workbookPart, handler);
    handler.complete();
    ooxml::resolveWorkbookParts(*m_package, m_workbookPart, m_workbook);
    for (const ooxml::DefinedName &name : m_workbook.definedNames)
        m_names[name.name.toUpper()].push_back(name);
}

void TemplateReader::readSharedStrings()
{
    const std::string &part = m_workbook.sharedStringsPart;
    if (part.empty() || !m_zip->indexOf(part))
        return;
    ooxml::readSharedStrings(*m_package, part, [this](std::u16string_view text) {
        m_sharedStrings.push_back(QStringView(text.data(), qsizetype(text.size())).toString());
    });
}

// The part of the sheet named `name`, or "" when the workbook has no such sheet or its part is
// missing.
std::string TemplateReader::sheetPart(const QString &name) const
{
    for (const auto &sheet : m_workbook.sheets) {
        if (QString::fromStdString(sheet.name) == name)
            return !sheet.part.empty() && m_zip->indexOf(sheet.part) ? sheet.part : std::string();
    }
    return {};
}

FilledSheet TemplateReader::readFilledSheet(const QString &name)
{
    FilledSheet sheet;
    sheet.name = name;
    sheet.partName = sheetPart(name);
    if (sheet.partName.empty())
        refuseTemplate(m_path, QStringLiteral("中没有工作表“%1”").arg(name));
    sheet.xml = readPart(sheet.partName);
    if (const std::optional<QString> encoding = notUtf8(sheet.xml))
        refuseTemplate(m_path,
                       QStringLiteral("的工作表“%1”不是UTF-8编码（而是%2）").arg(name, *encoding));
    ScanRequest request;
    request.firstDataRow = FirstDataRow;
    sheet.scan = scanSheet(sheet.xml, sheet.partName, m_sharedStrings, request);
    if (sheet.scan.firstDataRow)
        throw TemplateRefusal(
            QStringLiteral(
                "数电发票模板“%1”的工作表“%2”第%"
                "3行已有数据，像是填写过的文件。请选择从电子发票服务平台下载的空白模板。")
                .arg(shown(m_path), name)
                .arg(*sheet.scan.firstDataRow + 1));

    const int headerRow = FirstDataRow - 1;
    const int ruleRow = FirstDataRow - 2;
    for (const auto &[place, text] : sheet.scan.texts) {
        if (place.first != headerRow)
            continue;
        TemplateColumn column;
        column.header = normalizedHeader(text);
        column.index = place.second;
        if (column.header.isEmpty())
            continue;
        const auto rule = sheet.scan.texts.find({ruleRow, place.second});
        if (rule != sheet.scan.texts.end())
            column.maxLength = lengthLimit(rule->second);
        sheet.columns.push_back(std::move(column));
    }
    return sheet;
}

void TemplateReader::resolveDropDowns(std::array<FilledSheet, 2> &sheets)
{
    struct Pending
    {
        TemplateColumn *column;
        RangeReference source;
    };
    std::vector<Pending> pending;
    for (FilledSheet &sheet : sheets) {
        int sheetIndex = -1;
        for (std::size_t i = 0; i < m_workbook.sheets.size(); ++i) {
            if (QString::fromStdString(m_workbook.sheets[i].name) == sheet.name)
                sheetIndex = static_cast<int>(i);
        }
        for (const ListValidation &v : sheet.scan.listValidations) {
            const ListSource source = resolveSource(v.source, sheetIndex, sheet.name, m_names);
            for (TemplateColumn &column : sheet.columns) {
                bool covered = false;
                for (const CellRange &r : v.ranges)
                    covered = covered
                        || (column.index >= r.firstCol && column.index <= r.lastCol
                            && r.lastRow >= FirstDataRow);
                // The first drop-down of a column is the one the spreadsheet program shows.
                if (!covered || !column.allowedValues.isEmpty())
                    continue;
                if (source.range)
                    pending.push_back({&column, *source.range});
                else
                    column.allowedValues = source.inlineValues;
            }
        }
    }

    // Every sheet a list refers to is read once, keeping only the cells of its lists.
    std::map<QString, std::vector<CellRange>> wanted;
    for (const Pending &p : pending)
        wanted[p.source.sheet].push_back(p.source.range);
    std::map<QString, SheetScan> scans;
    for (const auto &[sheetName, ranges] : wanted) {
        const std::string part = sheetPart(sheetName);
        if (part.empty())
            throw Error(QStringLiteral("下拉列表引用的工作表“%1”不存在").arg(sheetName));
        ScanRequest request;
        request.keep = ranges;
        scans[sheetName] = scanSheet(readPart(part), part, m_sharedStrings, request);
    }
    for (const Pending &p : pending) {
        const SheetScan &scan = scans[p.source.sheet];
        const CellRange &r = p.source.range;
        // Row by row, as the spreadsheet program lists them.
        for (auto it = scan.texts.lower_bound({r.firstRow, r.firstCol});
             it != scan.texts.end() && it->first.first <= r.lastRow; ++it) {
            if (r.contains(it->first.first, it->first.second))
                p.column->allowedValues.append(it->second);
        }
    }
}

std::shared_ptr<const Template::Parts> TemplateReader::read(std::optional<QByteArray> bytes)
{
    auto parts = std::make_shared<Template::Parts>();
    parts->path = m_path;
    if (bytes && static_cast<std::uint64_t>(bytes->size()) > MaxTemplateBytes)
        refuseTooLarge(m_path);
    m_bytes = bytes ? *bytes : readFile();
    try {
        m_package = std::make_unique<ooxml::Package>(std::make_unique<ZipArchive>(m_bytes));
        m_zip = &m_package->archive();
    } catch (const Error &e) {
        throw Error(QStringLiteral(
                        "数电发票模板“%1”%2。请选择从电子发票服务平台下载的批量开具模板（.xlsx）。")
                        .arg(shown(m_path), reasonOf(e)));
    }
    std::uint64_t claimed = 0;
    for (std::uint64_t i = 0; i < m_zip->entryCount() && i <= MaxEntries; ++i)
        claimed += m_zip->claimedSize(i);
    if (claimed > MaxTemplateBytes)
        refuseTooLarge(m_path);
    readEntries();

    try {
        readWorkbook();
        readSharedStrings();
        parts->sheets[0] = readFilledSheet(InvoicesSheetName);
        parts->sheets[1] = readFilledSheet(LinesSheetName);
        resolveDropDowns(parts->sheets);
    } catch (const TemplateRefusal &) {
        throw;
    } catch (const Error &e) {
        refuseDamaged(m_path, e);
    }
    parts->bytes = m_bytes;
    return parts;
}

} // namespace

Template Template::load(const QString &path)
{
    return Template(TemplateReader(path).read());
}

Template Template::fromBytes(const QByteArray &bytes, const QString &path)
{
    return Template(TemplateReader(path).read(bytes));
}

Template::Template(std::shared_ptr<const Parts> parts)
    : m_parts(std::move(parts))
{
}

const QString &Template::path() const
{
    return m_parts->path;
}

const TemplateColumn *Template::column(TemplateSheet sheet, QStringView header) const
{
    const QString wanted = normalizedHeader(header);
    for (const TemplateColumn &column : m_parts->sheet(sheet).columns) {
        if (column.header == wanted)
            return &column;
    }
    return nullptr;
}

} // namespace kpxml::einvoice
