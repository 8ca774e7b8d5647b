#!/usr/bin/python3
# Copyright (C) 2026 kpxml developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the two small workbooks whose every cell holds one long shared string.

    /usr/bin/python3 scripts/make_long_text_fixtures.py [OUTPUT_DIR]

OUTPUT_DIR defaults to tests/data/import. A few kilobytes each, they unfold into a million
characters per cell: an import that copied the text once per cell would take gigabytes.
  long_shared_text_xw.xlsx   1,000,000 characters, 4 columns x 20 rows (xlsxwriter writes the
                             sheet; its 32,767-character limit is passed by putting the long text
                             into the shared strings afterwards)
  long_shared_text_xlwt.xls  65,535 characters (the most a BIFF8 string holds; xlwt's own limit of
                             32,767 is lifted), 4 columns x 300 rows
Four columns: the amount column is not reached, so every cell is copied.
"""

import pathlib
import sys
import zipfile

import struct

import xlsxwriter
import xlwt
import xlwt.BIFFRecords


def upack2_biff8(s, encoding="ascii"):
    """xlwt's string packing without its 32,767-character limit: BIFF8 counts to 65,535."""
    text = s if isinstance(s, str) else str(s, encoding)
    try:
        return struct.pack("<HB", len(text), 0) + text.encode("latin1")
    except UnicodeEncodeError:
        data = text.encode("utf_16_le")
        return struct.pack("<HB", len(data) // 2, 1) + data


xlwt.BIFFRecords.upack2 = upack2_biff8

PLACEHOLDER = "LONGTEXTPLACEHOLDER"


def write_xlsx(path, length, rows, cols):
    book = xlsxwriter.Workbook(str(path))
    sheet = book.add_worksheet("Sheet1")
    for r in range(rows):
        for c in range(cols):
            sheet.write_string(r, c, PLACEHOLDER)
    book.close()
    with zipfile.ZipFile(path) as z:
        parts = [(i, z.read(i.filename)) for i in z.infolist()]
    long_text = ("长文本" * (length // 3 + 1))[:length].encode("utf-8")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in parts:
            if info.filename == "xl/sharedStrings.xml":
                data = data.replace(PLACEHOLDER.encode(), long_text)
            z.writestr(info, data, zipfile.ZIP_DEFLATED)


def write_xls(path, length, rows, cols):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    text = ("长文本" * (length // 3 + 1))[:length]
    for r in range(rows):
        for c in range(cols):
            sheet.write(r, c, text)
    book.save(str(path))


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "import"
    write_xlsx(out / "long_shared_text_xw.xlsx", 1_000_000, 20, 4)
    write_xls(out / "long_shared_text_xlwt.xls", 65_535, 300, 4)


if __name__ == "__main__":
    main()
