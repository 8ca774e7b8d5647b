#!/usr/bin/python3
# Copyright (C) 2026 kpxml developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the small workbooks in tests/data/import that the import and reader tests read.

    /usr/bin/python3 scripts/make_import_fixtures.py [OUTPUT_DIR]

Each file is written by a real program, so the tests see what users' files look like:
  xlsxwriter  (*_xw.xlsx)  shared strings, rich text, formulas with their results
  openpyxl    (*_op.xlsx)  formulas without results, as that library leaves them
  xlwt        (*.xls)      BIFF8 workbooks
Debian's python3-openpyxl, python3-xlsxwriter and python3-xlwt are enough.

What each file holds is described next to the function that writes it; the tests state the
expected texts themselves.
"""

import datetime
import pathlib
import sys

import openpyxl
import xlsxwriter
import xlwt

from sales_columns import CAPTIONS

EXTRA_CAPTIONS = ["备注%d" % i for i in range(1, 8)]  # columns 13..19 of the 20-column sheet

CREATED = datetime.datetime(2026, 12, 1, 9, 0, 0)


def item(name, amount, cols=13, price=None):
    """One item row; the amount is in column 5, everything else is plain text or number."""
    row = [name, "规格", "个", 1, amount if price is None else price, amount, 0.17,
           "1060201070000000000", "Q-1", "0", "", "", ""]
    row += ["x%d" % i for i in range(13, cols)]
    return row[:cols]


def captions(cols):
    return (CAPTIONS + EXTRA_CAPTIONS)[:cols]


# ---------------------------------------------------------------- xlsxwriter

def xw_book(path):
    book = xlsxwriter.Workbook(str(path))
    book.set_properties({"created": CREATED})
    return book


def xw_rows(sheet, rows, start=0):
    for r, row in enumerate(rows, start):
        for c, value in enumerate(row):
            if value is None:
                continue
            sheet.write(r, c, value)


def write_types_xw(out):
    """Every kind of cell value in the item rows of a 13-column list:
    row 1  text with blanks and U+3000 around it, a number with binary noise, a date, a percent
    row 2  rich text (two runs), a formula with its cached number (=3*39 -> 117), booleans
    row 3  a negative amount (a discount row), a date with a time, a time alone, a 16-digit number
    row 4  text "12.50" with blanks around it in the amount column, 0.00005, 1E-6, a formula text result
    """
    book = xw_book(out / "types_xw.xlsx")
    s = book.add_worksheet("清单")
    date = book.add_format({"num_format": "yyyy-mm-dd"})
    stamp = book.add_format({"num_format": "yyyy/m/d h:mm:ss"})
    clock = book.add_format({"num_format": "hh:mm:ss"})
    percent = book.add_format({"num_format": "0%"})
    bold = book.add_format({"bold": True})
    head = list(CAPTIONS)
    head[0] = " 名称 "  # a caption with blanks around it
    xw_rows(s, [head])
    xw_rows(s, [["  复印纸\u3000", "A4", "箱", 0.1 + 0.2, 117, 1170, None,
                 "1060201070000000000", "Q-1", "0", "", "", ""]], 1)
    s.write_datetime(1, 6, datetime.datetime(2025, 12, 15), date)
    s.write_number(1, 10, 0.17, percent)
    s.write_rich_string(2, 0, bold, "中性", "笔")
    xw_rows(s, [[None, "0.5mm", "盒", 2, 58.5, None, 0.17, "1060201080000000000", "Q-2",
                 "0", "", "", ""]], 2)
    s.write_formula(2, 5, "=3*39", None, 117)
    s.write_boolean(2, 9, True)
    s.write_boolean(2, 10, False)
    xw_rows(s, [["折扣", "", "", "", -50, -50.25, 0.17, "", "", "", "", "", 1234567890123456]], 3)
    s.write_datetime(3, 1, datetime.datetime(2025, 12, 15, 18, 30, 5), stamp)
    s.write_datetime(3, 2, datetime.datetime(1899, 12, 31, 12, 0, 0), clock)
    xw_rows(s, [["文件夹", "", "", " 12.50 ", 0.00005, " 12.50 ", 0.000001, "", "", "", "", "", ""]], 4)
    s.write_formula(4, 1, '="A"&"4"', None, "A4")
    book.close()


def write_error_xw(out):
    """A #N/A error value in column 2 of item row 2 (cell C3)."""
    book = xw_book(out / "error_value_xw.xlsx")
    s = book.add_worksheet("Sheet1")
    xw_rows(s, [captions(13), item("甲", 100)])
    xw_rows(s, [item("乙", 200)], 2)
    s.write_formula(2, 2, "=NA()", None, "#N/A")
    book.close()


def write_second_sheet_active_xw(out):
    """Two sheets; the second is active and holds the list (the first holds other texts)."""
    book = xw_book(out / "second_sheet_active_xw.xlsx")
    first = book.add_worksheet("说明")
    xw_rows(first, [["这不是清单"], ["第二行"]])
    second = book.add_worksheet("清单")
    xw_rows(second, [captions(13), item("甲", 1000), item("乙", 170)])
    second.activate()
    book.close()


def write_shapes_xw(out):
    """Sheets whose size the counting decides."""
    book = xw_book(out / "empty_a1_xw.xlsx")
    s = book.add_worksheet("Sheet1")
    xw_rows(s, [[None] + captions(13)[1:], item("甲", 1)])
    book.close()

    book = xw_book(out / "header_only_xw.xlsx")
    xw_rows(book.add_worksheet("Sheet1"), [captions(13)])
    book.close()

    # Column A stops at row 4 (sheet row 5 is empty in column A but has data elsewhere, row 6
    # has a name again); row 1 stops at column H: column I is empty, column J has a caption.
    book = xw_book(out / "gaps_xw.xlsx")
    s = book.add_worksheet("Sheet1")
    head = captions(13)
    head[8] = None
    xw_rows(s, [head, item("甲", 1), item("乙", 2), item("丙", 3)])
    after = item("丁", 4)
    after[0] = None
    xw_rows(s, [after, item("戊", 5)], 4)
    book.close()

    # A header cell holding only a space counts as present.
    book = xw_book(out / "space_caption_xw.xlsx")
    s = book.add_worksheet("Sheet1")
    head = captions(8)
    head[7] = " "
    xw_rows(s, [head, item("甲", 1, 8)])
    book.close()

    for cols in (10, 12, 13, 20):
        book = xw_book(out / ("cols%d_xw.xlsx" % cols))
        s = book.add_worksheet("Sheet1")
        xw_rows(s, [captions(cols)] + [item("品%d" % i, i * 10, cols) for i in range(1, 4)])
        book.close()

    # A larger list, for re-importing a smaller one over it: 20 columns x 30 rows.
    book = xw_book(out / "large_xw.xlsx")
    s = book.add_worksheet("Sheet1")
    xw_rows(s, [captions(20)] + [item("大%d" % i, i, 20) for i in range(1, 30)])
    book.close()


def write_amounts_xw(out):
    """Amounts 1000 and 170; then lists whose third item row has an empty or a non-numeric amount."""
    book = xw_book(out / "amounts_xw.xlsx")
    xw_rows(book.add_worksheet("Sheet1"), [captions(13), item("甲", 1000), item("乙", 170)])
    book.close()

    for name, bad in (("empty_amount_xw.xlsx", None), ("bad_amount_xw.xlsx", "12元")):
        book = xw_book(out / name)
        s = book.add_worksheet("Sheet1")
        row = item("丙", 0)
        row[5] = bad
        xw_rows(s, [captions(13), item("甲", 1), item("乙", 2), row, item("丁", 4)])
        book.close()


# ---------------------------------------------------------------- openpyxl

def op_save(book, path):
    book.properties.created = CREATED
    book.properties.modified = CREATED
    book.save(str(path))


def write_openpyxl(out):
    """openpyxl: a plain list (its own string storage), and one whose amount is a formula that
    openpyxl stores without a result (cell F3)."""
    book = openpyxl.Workbook()
    s = book.active
    s.title = "Sheet1"
    for row in [captions(13), item("甲", 1000), item("乙", 170)]:
        s.append(row)
    s["A3"] = "  乙\u3000"
    op_save(book, out / "basic_op.xlsx")

    book = openpyxl.Workbook()
    s = book.active
    for row in [captions(13), item("甲", 10), item("乙", 20)]:
        s.append(row)
    s["F3"] = "=E3*D3"
    op_save(book, out / "formula_without_result_op.xlsx")

    book = openpyxl.Workbook()
    book.active.append(["不是这张"])
    s = book.create_sheet("清单")
    for row in [captions(13), item("甲", 5)]:
        s.append(row)
    book.active = 1
    op_save(book, out / "second_sheet_active_op.xlsx")


# ---------------------------------------------------------------- xlwt

def xl_rows(sheet, rows, start=0, style=None):
    for r, row in enumerate(rows, start):
        for c, value in enumerate(row):
            if value is None:
                continue
            if style is None:
                sheet.write(r, c, value)
            else:
                sheet.write(r, c, value, style)


def write_xlwt(out):
    """The same shapes as .xls: types, second sheet active, gaps, 13 columns, amounts."""
    book = xlwt.Workbook(encoding="utf-8")
    s = book.add_sheet("清单", cell_overwrite_ok=True)
    date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    stamp = xlwt.easyxf(num_format_str="yyyy/m/d h:mm:ss")
    xl_rows(s, [captions(13)])
    xl_rows(s, [["  复印纸\u3000", "A4", "箱", 0.1 + 0.2, 117, 1170, 0.17,
                 "1060201070000000000", "Q-1", "0", "", "", ""]], 1)
    s.write(1, 6, datetime.datetime(2025, 12, 15), date)
    xl_rows(s, [["中性笔", "0.5mm", "盒", None, 58.5, 117, 0.17, "", "", "", "", "", ""]], 2)
    # xlwt stores no result of a formula; its record says "empty text" instead.
    s.write(2, 3, xlwt.Formula("1+1"))
    s.write(2, 9, True)
    s.write(2, 10, False)
    xl_rows(s, [["折扣", "", "", "", -50, -50.25, 0.17, "", "", "", "", "", 1234567890123456]], 3)
    s.write(3, 1, datetime.datetime(2025, 12, 15, 18, 30, 5), stamp)
    xl_rows(s, [["文件夹", 100, 12345, " 12.50 ", 0.00005, " 12.50 ", 0.000001, "", "", "", "", "", ""]], 4)
    book.save(str(out / "types_xlwt.xls"))

    book = xlwt.Workbook(encoding="utf-8")
    xl_rows(book.add_sheet("说明"), [["这不是清单"]])
    s = book.add_sheet("清单", cell_overwrite_ok=True)
    xl_rows(s, [captions(13), item("甲", 1000), item("乙", 170)])
    book.active_sheet = 1
    book.save(str(out / "second_sheet_active_xlwt.xls"))

    book = xlwt.Workbook(encoding="utf-8")
    s = book.add_sheet("Sheet1", cell_overwrite_ok=True)
    head = captions(13)
    head[8] = None
    xl_rows(s, [head, item("甲", 1), item("乙", 2), item("丙", 3)])
    after = item("丁", 4)
    after[0] = None
    xl_rows(s, [after, item("戊", 5)], 4)
    book.save(str(out / "gaps_xlwt.xls"))

    book = xlwt.Workbook(encoding="utf-8")
    s = book.add_sheet("Sheet1", cell_overwrite_ok=True)
    xl_rows(s, [captions(20)] + [item("品%d" % i, i * 10, 20) for i in range(1, 4)])
    book.save(str(out / "cols20_xlwt.xls"))


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "import"
    out.mkdir(parents=True, exist_ok=True)
    write_types_xw(out)
    write_error_xw(out)
    write_second_sheet_active_xw(out)
    write_shapes_xw(out)
    write_amounts_xw(out)
    write_openpyxl(out)
    write_xlwt(out)


if __name__ == "__main__":
    main()
