// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A floor for the .xls reader: FreeXL opening the workbook and fetching every cell of its first
// sheet (texts and numbers as FreeXL gives them). import_ratio times this process beside
// `kpxml-cli read --summary`. FreeXL is a benchmark-only dependency; the program never links it.
//
//   xls_floor WORKBOOK.xls

#include <freexl.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: xls_floor WORKBOOK.xls\n");
        return 2;
    }
    const void *handle = nullptr;
    if (freexl_open(argv[1], &handle) != FREEXL_OK) {
        std::fprintf(stderr, "xls_floor: cannot open %s\n", argv[1]);
        if (handle)
            freexl_close(handle);
        return 1;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    unsigned long long texts = 0; // printed, so that no fetch can be left out
    int status = freexl_select_active_worksheet(handle, 0);
    if (status == FREEXL_OK)
        status = freexl_worksheet_dimensions(handle, &rows, &cols);
    for (unsigned int r = 0; status == FREEXL_OK && r < rows; ++r) {
        for (unsigned short c = 0; status == FREEXL_OK && c < cols; ++c) {
            FreeXL_CellValue cell;
            status = freexl_get_cell_value(handle, r, c, &cell);
            if (status == FREEXL_OK
                && (cell.type == FREEXL_CELL_TEXT || cell.type == FREEXL_CELL_SST_TEXT))
                texts += cell.value.text_value[0] != '\0';
        }
    }
    freexl_close(handle);
    if (status != FREEXL_OK) {
        std::fprintf(stderr, "xls_floor: cannot read the first sheet of %s\n", argv[1]);
        return 1;
    }
    std::printf("%llu text cells\n", texts);
    return 0;
}
