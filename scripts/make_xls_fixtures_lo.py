#!/usr/bin/python3
# Copyright (C) 2026 kpxml developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the .xls workbooks in tests/data/import that need a spreadsheet program to write them.

    /usr/bin/python3 scripts/make_xls_fixtures_lo.py [OUTPUT_DIR]

xlwt stores no results of formulas, so these files are written as .xlsx by xlsxwriter and
converted by LibreOffice (Debian's libreoffice-calc-nogui):
    soffice --headless --convert-to xls
LibreOffice is needed only to make the files, never by the tests.

  formulas_lo.xls  the second of two sheets is active; formulas with number, text, boolean,
                   error and empty-text results; a date; 3000 distinct texts, so that the shared
                   string table runs over several CONTINUE records.
"""

import datetime
import pathlib
import shutil
import subprocess
import sys
import tempfile

import xlsxwriter

from sales_columns import CAPTIONS

RECALC_ALWAYS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
"""


def write_formulas(path):
    book = xlsxwriter.Workbook(str(path))
    book.set_properties({"created": datetime.datetime(2026, 12, 1, 9, 0, 0)})
    first = book.add_worksheet("说明")
    first.write(0, 0, "这不是清单")
    s = book.add_worksheet("清单")
    date = book.add_format({"num_format": "yyyy-mm-dd"})
    s.write_row(0, 0, CAPTIONS)
    # Row 2: amounts as formulas of quantity and price.
    s.write_row(1, 0, ["复印纸", "A4", "箱", 3, 117])
    s.write_formula(1, 5, "=D2*E2", None, 351)
    s.write(1, 6, 0.17)
    s.write_formula(1, 7, '="1060201"&"070000000000"', None, "1060201070000000000")
    s.write_formula(1, 8, '=IF(D2>100,"大","")', None, "")
    s.write_formula(1, 9, "=D2>1", None, True)
    s.write_datetime(1, 10, datetime.datetime(2025, 12, 15), date)
    s.write_formula(1, 11, "=NA()", None, "#N/A")
    s.write_formula(1, 12, "=1/0", None, "#DIV/0!")
    # Row 3: a negative amount and a very long text (more than one record can hold).
    s.write_row(2, 0, ["折扣", "", "", 1, -50.25])
    s.write_formula(2, 5, "=D3*E3", None, -50.25)
    s.write(2, 11, "长" * 5000)
    # Many distinct texts below the list (after a gap in column 1) fill the shared strings.
    for i in range(3000):
        s.write(5 + i, 1, "品名%04d" % i)
    s.activate()
    book.close()


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "import"
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        source = tmp / "formulas_lo.xlsx"
        write_formulas(source)
        # LibreOffice keeps the cached results of an .xlsx unless told to recalculate on load;
        # recalculating makes every stored result its own.
        user = tmp / "profile" / "user"
        user.mkdir(parents=True)
        (user / "registrymodifications.xcu").write_text(RECALC_ALWAYS, encoding="utf-8")
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + str(tmp / "profile"),
                        "--convert-to", "xls", "--outdir", str(tmp), str(source)],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copyfile(tmp / "formulas_lo.xls", out / "formulas_lo.xls")


if __name__ == "__main__":
    main()
