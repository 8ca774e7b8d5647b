#!/usr/bin/python3
# Copyright (C) 2026 kpxml developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the sample sales-list workbooks that ship beside the program.

    /usr/bin/python3 scripts/make_sample_workbook.py [OUTPUT_DIR]

OUTPUT_DIR defaults to samples/ in the repository. Writes 销货清单样板.xlsx (xlsxwriter) and
销货清单样板.xls (xlwt) with the same content, using Debian's python3-xlsxwriter and python3-xlwt,
and the same pair 销货清单样板-按每行税率.xlsx/.xls priced at today's rates (13 %, 9 % and 6 %) for
the mode that computes every row at its own rate.

The code columns and the two flag columns are formatted as text and their values are written as
strings: a spreadsheet keeps only 15 significant digits of a number, so a 19-digit commodity code
typed as a number loses its last digits. The amounts include tax, and every row stays far below
the smallest invoice limit, so both files import and export without any message besides the
import summary (the pair at today's rates in the per-line rate mode).
"""

import datetime
import pathlib
import sys

import xlsxwriter
import xlwt

from sales_columns import CAPTIONS

BASE_NAME = "销货清单样板"

# Columns whose cells are text even when they hold digits.
TEXT_COLUMNS = {7, 8, 9, 10, 11}

# The unit prices are multiples of 1.17 so that the amounts without tax come out round
# (117 -> 100); the amount is quantity x unit price. The commodity codes are examples only.
ROWS = [
    ["复印纸", "A4 70g 500张/包", "箱", 20, 117, 2340, 0.17,
     "1060201070000000000", "BG-0001", "0", "", "", ""],
    ["中性笔", "0.5mm 黑色", "盒", 50, 23.4, 1170, 0.17,
     "1060201080000000000", "BG-0002", "0", "", "", ""],
    ["文件夹", "A4 双强力夹", "个", 100, 5.85, 585, 0.17,
     "1060201090000000000", "BG-0003", "0", "", "", ""],
]

RATES_NAME = BASE_NAME + "-按每行税率"

# Priced at today's rates, the rates stored as numbers shown as percentages (what a clerk types
# as 13% in a percent cell); unit prices are multiples of 1 + rate so that the amounts without
# tax come out round (113 -> 100 at 13 %).
RATE_ROWS = [
    ["复印纸", "A4 70g 500张/包", "箱", 20, 113, 2260, 0.13,
     "1060201070000000000", "BG-0001", "0", "", "", ""],
    ["中性笔", "0.5mm 黑色", "盒", 50, 22.6, 1130, 0.13,
     "1060201080000000000", "BG-0002", "0", "", "", ""],
    ["运输服务", "市内配送", "次", 2, 545, 1090, 0.09,
     "3010102020100000000", "FW-0001", "0", "", "", ""],
    ["信息技术服务", "软件维护", "月", 1, 5300, 5300, 0.06,
     "3040201000000000000", "FW-0002", "0", "", "", ""],
]

RATE_COLUMN = 6

WIDTHS = [14, 18, 6, 6, 11, 11, 6, 22, 14, 17, 11, 14, 8]

# A fixed creation time keeps the generated .xlsx byte-identical from run to run.
CREATED = datetime.datetime(2026, 12, 1, 9, 0, 0)


def write_xlsx(path: pathlib.Path, rows, rates_as_percent: bool) -> None:
    book = xlsxwriter.Workbook(str(path))
    book.set_properties({"title": path.stem, "created": CREATED})
    sheet = book.add_worksheet("销货清单")
    header = book.add_format({"bold": True, "num_format": "@"})
    text = book.add_format({"num_format": "@"})
    number = book.add_format({"num_format": "0.00"})
    percent = book.add_format({"num_format": "0%"})
    general = book.add_format()
    for col, width in enumerate(WIDTHS):
        sheet.set_column(col, col, width, text if col in TEXT_COLUMNS else None)
    for col, caption in enumerate(CAPTIONS):
        sheet.write_string(0, col, caption, header)
    for r, row in enumerate(rows, start=1):
        for col, value in enumerate(row):
            if value == "":
                # Blank cells keep their format, so a code typed in later is text as well.
                sheet.write_blank(r, col, None, text if col in TEXT_COLUMNS else general)
            elif col in TEXT_COLUMNS or isinstance(value, str):
                sheet.write_string(r, col, value, text if col in TEXT_COLUMNS else general)
            elif col == RATE_COLUMN and rates_as_percent:
                sheet.write_number(r, col, value, percent)
            else:
                sheet.write_number(r, col, value, number if col in (4, 5) else general)
    sheet.freeze_panes(1, 0)
    book.close()


def write_xls(path: pathlib.Path, rows, rates_as_percent: bool) -> None:
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("销货清单")
    header = xlwt.easyxf("font: bold on", num_format_str="@")
    text = xlwt.easyxf(num_format_str="@")
    number = xlwt.easyxf(num_format_str="0.00")
    percent = xlwt.easyxf(num_format_str="0%")
    general = xlwt.easyxf()
    for col, width in enumerate(WIDTHS):
        sheet.col(col).width = 256 * width
    for col, caption in enumerate(CAPTIONS):
        sheet.write(0, col, caption, header)
    for r, row in enumerate(rows, start=1):
        for col, value in enumerate(row):
            if col in TEXT_COLUMNS or value == "":
                sheet.write(r, col, value if value != "" else None,
                            text if col in TEXT_COLUMNS else general)
            elif col == RATE_COLUMN and rates_as_percent:
                sheet.write(r, col, value, percent)
            else:
                sheet.write(r, col, value, number if col in (4, 5) else general)
    sheet.set_panes_frozen(True)
    sheet.set_horz_split_pos(1)
    book.save(str(path))


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "samples"
    out.mkdir(parents=True, exist_ok=True)
    for name, rows, percent in ((BASE_NAME, ROWS, False), (RATES_NAME, RATE_ROWS, True)):
        write_xlsx(out / (name + ".xlsx"), rows, percent)
        write_xls(out / (name + ".xls"), rows, percent)
    return 0


if __name__ == "__main__":
    sys.exit(main())
