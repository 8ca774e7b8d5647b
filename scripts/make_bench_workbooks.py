#!/usr/bin/python3
# Copyright (C) 2026 kpxml developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes sales-list workbooks of 1,000, 10,000 and 100,000 item rows for bench/import_bench.

    /usr/bin/python3 scripts/make_bench_workbooks.py [OUTPUT_DIR]

OUTPUT_DIR defaults to $TMPDIR/kpxml-bench (never the repository: the files are large).
Writes bench_<rows>.xlsx (xlsxwriter: shared strings, numbers, as Excel writes them) for each size
and bench_<rows>.xls (xlwt) up to 60,000 rows, the most a BIFF8 sheet of 65,536 rows comfortably
holds. Every file has the 13 captions and item rows of texts and numbers like a real sales list.
"""

import os
import pathlib
import sys
import tempfile

import xlsxwriter
import xlwt

from sales_columns import CAPTIONS

UNITS = ["个", "箱", "盒", "台", "套", "千克"]


def rows(count):
    yield CAPTIONS
    for i in range(1, count + 1):
        quantity = i % 50 + 1
        price = round(1.17 * (i % 997 + 1), 2)
        yield ["商品%06d" % i, "规格型号-%d" % (i % 300), UNITS[i % len(UNITS)], quantity, price,
               round(price * quantity, 2), 0.17, "10602010%011d" % (i % 1000), "QY-%05d" % (i % 20000),
               "0", "", "", ""]


def write_xlsx(path, count):
    book = xlsxwriter.Workbook(str(path))
    sheet = book.add_worksheet("Sheet1")
    for r, row in enumerate(rows(count)):
        for c, value in enumerate(row):
            if value != "":
                sheet.write(r, c, value)
    book.close()


def write_xls(path, count):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    for r, row in enumerate(rows(count)):
        for c, value in enumerate(row):
            if value != "":
                sheet.write(r, c, value)
        if r % 1000 == 0:
            sheet.flush_row_data()
    book.save(str(path))


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(os.environ.get("TMPDIR", tempfile.gettempdir())) / "kpxml-bench"
    out.mkdir(parents=True, exist_ok=True)
    for count in (1000, 10000, 100000):
        write_xlsx(out / ("bench_%d.xlsx" % count), count)
        print(out / ("bench_%d.xlsx" % count))
    for count in (1000, 10000, 60000):
        write_xls(out / ("bench_%d.xls" % count), count)
        print(out / ("bench_%d.xls" % count))


if __name__ == "__main__":
    main()
