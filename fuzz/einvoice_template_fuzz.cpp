// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Structure-aware fuzzing of the e-invoice template reader and the filled-workbook writer: the
// package mutator changes the sheets, the workbook, its relationships and the content types
// inside a valid zip. A template the reader takes must be filled without an error (whatever is
// wrong with a template is found when it is read, never while writing), and the filled copy
// must read back whole: every entry inflates with its CRC, every part is well-formed, the only
// refusal is that of a filled file (data in row 4), and every entry but the two filled sheets is
// the template's, byte for byte.
#include "einvoice/einvoice_rows.h"
#include "einvoice/einvoice_template.h"
#include "einvoice/einvoice_workbook.h"
#include "einvoice/template_parts.h"
#include "model/error.h"
#include "ooxml/zip_archive.h"
#include "xlsx_package_mutator.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using namespace kpxml::einvoice;

constexpr std::array<std::string_view, 12> TemplateValues = {
    "1-发票基本信息",   "2-发票明细信息",     "\"是,否\"", "\"\"\"a\"\",b\"",   "zjlx",
    "sfzjlx!$A$1:$A$5", "'sfzjlx'!$C$1:$C$7", "$A$1:$A$3", "A4:A1001 C4:D1001", "（限20字符）",
    "限９字符",         "INDIRECT($L4)",
};
constexpr std::array<std::string_view, 6> TemplateAttributes = {
    " type=\"list\"",           " sqref=\"B4:B1001\"", " style=\"1\"",
    " min=\"1\" max=\"16384\"", " localSheetId=\"0\"", " state=\"hidden\"",
};
constexpr std::array<std::string_view, 8> TemplateElements = {
    "<dimension ref=\"A1\"/>",
    "<sheetData/>",
    "<col min=\"2\" max=\"3\" style=\"2\"/>",
    "<dataValidation type=\"list\" sqref=\"B4:B1001\"><formula1>zjlx</formula1></dataValidation>",
    "<definedName name=\"zjlx\">gjhdq!$A$1:$A$8</definedName>",
    "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>x</t></is></c></row>",
    "<row r=\"5\"/>",
    "<c t=\"inlineStr\"><is><t>发票类型</t></is></c>",
};

const QString FilledMark = QStringLiteral("第4行已有数据");

[[noreturn]] void finding(const char *what, const char *detail = "")
{
    std::fprintf(stderr, "%s%s\n", what, detail);
    std::abort();
}

// Every entry of the template but the filled sheets is in the copy with the same bytes.
void checkUntouched(const Template &source, const QByteArray &filled)
{
    using kpxml::ooxml::ZipArchive;
    constexpr std::uint64_t Cap = 64ull << 20;
    const ZipArchive before(source.parts().bytes);
    const ZipArchive after(filled);
    if (after.entryCount() != before.entryCount())
        finding("the filled copy has another number of entries");
    for (std::uint64_t i = 0; i < before.entryCount(); ++i) {
        const std::string name = before.entryName(i);
        if (after.entryName(i) != name)
            finding("an entry of the copy has another name: ", name.c_str());
        bool sheet = false;
        for (const FilledSheet &s : source.parts().sheets)
            sheet = sheet || before.indexOf(s.partName) == i;
        if (!sheet && after.read(i, Cap) != before.read(i, Cap))
            finding("an untouched entry changed: ", name.c_str());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    std::optional<Template> loaded;
    try {
        loaded = Template::fromBytes(bytes, QStringLiteral("模板.xlsx"));
        checkedLayout(*loaded);
    } catch (const kpxml::Error &) {
        return 0;
    }
    for (const char16_t *header : {u"发票类型", u"是否含税", u"备注", u"优惠政策类型"})
        loaded->column(TemplateSheet::Invoices, header);

    FilledRows rows;
    rows.invoices = {{QStringLiteral("FP1"), QStringLiteral("普通发票"), QString(),
                      QStringLiteral(" 是 & <否> ")}};
    rows.lines = {{QStringLiteral("FP1"), QStringLiteral("复印纸\r\n")}, {QStringLiteral("FP1")}};
    QByteArray filled;
    try {
        filled = filledWorkbook(*loaded, rows, QStringLiteral("数电.xlsx"));
    } catch (const kpxml::Error &e) {
        finding("a template that was taken could not be filled: ", e.what());
    }
    try {
        checkUntouched(*loaded, filled);
        Template::fromBytes(filled, QStringLiteral("数电.xlsx"));
    } catch (const kpxml::Error &e) {
        if (e.message().contains(FilledMark))
            return 0;
        finding("the filled copy reads back as: ", e.what());
    }
    finding("the filled copy reads back as a template without data");
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed)
{
    static const kpxml::fuzz::Vocabulary extra{TemplateValues, TemplateAttributes,
                                               TemplateElements};
    return kpxml::fuzz::mutateXlsxPackage(data, size, maxSize, seed, extra);
}
