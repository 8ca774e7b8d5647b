// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The least any reader of an .xlsx must do: inflate the first worksheet and pass it through expat
// with empty handlers. import_ratio times this process beside `kpxml-cli read --summary`.
//
//   xlsx_floor WORKBOOK.xlsx

#include <expat.h>
#include <zip.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

void XMLCALL onStart(void *, const XML_Char *, const XML_Char **) { }
void XMLCALL onEnd(void *, const XML_Char *) { }
void XMLCALL onText(void *, const XML_Char *, int) { }

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: xlsx_floor WORKBOOK.xlsx\n");
        return 2;
    }
    int error = 0;
    const std::unique_ptr<zip_t, decltype(&zip_close)> archive(
        zip_open(argv[1], ZIP_RDONLY, &error), &zip_close);
    if (!archive) {
        std::fprintf(stderr, "xlsx_floor: cannot open %s as a zip file\n", argv[1]);
        return 1;
    }
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen(archive.get(), "xl/worksheets/sheet1.xml", 0), &zip_fclose);
    if (!file) {
        std::fprintf(stderr, "xlsx_floor: %s has no xl/worksheets/sheet1.xml\n", argv[1]);
        return 1;
    }
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, ' '), &XML_ParserFree);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        if (n < 0
            || XML_Parse(parser.get(), buffer.data(), static_cast<int>(n), n == 0)
                != XML_STATUS_OK) {
            std::fprintf(stderr, "xlsx_floor: cannot read the sheet of %s\n", argv[1]);
            return 1;
        }
        if (n == 0)
            return 0;
    }
}
