#!/usr/bin/python3
# Copyright (C) 2026 kpxml developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the inputs of bench/einvoice_ratio: a sales list of 100,000 rows at today's rates and a
full-size e-invoice template.

    /usr/bin/python3 scripts/make_einvoice_bench.py [OUTPUT_DIR]

OUTPUT_DIR defaults to $TMPDIR/kpxml-bench (never the repository: the files are large). Writes
einvoice_100000.xlsx, whose every row is worth 4,998.00 without tax at its rate (13, 9 or 6 %), so
that the limit 10000000 makes 50 invoices of exactly 2,000 lines (50 workbooks, 50 XML files),
and einvoice_template_full.xlsx, the test template at the platform's full size
(make_einvoice_templates.py --full-size: thousands of defined names, a hidden region sheet of
several MB).
"""

import os
import pathlib
import subprocess
import sys
import tempfile

import xlsxwriter

from sales_columns import CAPTIONS

UNITS = ["个", "箱", "盒", "台", "套", "千克"]
RATES = [(0.13, "13%"), (0.09, "9%"), (0.06, "6%")]
ROWS = 100000
NET = 4998.00


def write_list(path):
    book = xlsxwriter.Workbook(str(path))
    sheet = book.add_worksheet("Sheet1")
    for c, caption in enumerate(CAPTIONS):
        sheet.write(0, c, caption)
    for i in range(1, ROWS + 1):
        rate, rate_text = RATES[i % len(RATES)]
        amount = round(NET * (1 + rate), 2)
        quantity = i % 50 + 1
        row = ["商品%06d" % i, "规格型号-%d" % (i % 300), UNITS[i % len(UNITS)], quantity,
               round(amount / quantity, 6), amount, rate_text, "10602010%011d" % (i % 1000),
               "QY-%05d" % (i % 20000)]
        for c, value in enumerate(row):
            sheet.write(i, c, value)
    book.close()


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1
                       else os.path.join(tempfile.gettempdir(), "kpxml-bench"))
    out.mkdir(parents=True, exist_ok=True)
    write_list(out / "einvoice_100000.xlsx")
    templates = out / "einvoice-templates"
    script = pathlib.Path(__file__).with_name("make_einvoice_templates.py")
    subprocess.run([sys.executable, str(script), "--full-size", str(templates)], check=True)
    (templates / "platform.xlsx").replace(out / "einvoice_template_full.xlsx")
    size = (out / "einvoice_template_full.xlsx").stat().st_size
    print("%s\n%s (%d KB)" % (out / "einvoice_100000.xlsx", out / "einvoice_template_full.xlsx",
                              size // 1024))


if __name__ == "__main__":
    main()
