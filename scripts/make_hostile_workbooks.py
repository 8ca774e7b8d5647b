#!/usr/bin/python3
# Copyright (C) 2026 kpxml developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes workbooks built to make the readers and `kpxml-cli read` work hard, for measuring.

    /usr/bin/python3 scripts/make_hostile_workbooks.py [OUTPUT_DIR]

OUTPUT_DIR defaults to a new temporary folder; the script prints the path of each file it
writes. The files are several MB and are never committed: make them when measuring.

- nested_row.xlsx (~70 KB): the sheet nests <row> 1,000,000 deep, every level under one
  10-letter namespace prefix. Real sheets nest about five elements deep.
- nested_row_prefix_per_level.xlsx (~5 MB): the same depth, each level declaring a namespace
  prefix of its own, so that the parser keeps a binding per level as well.
- shared_text.xlsx (~150 KB): 50,000 cells (4,167 rows of 13) holding one shared string of
  10,000 characters; `read` prints ~500 MB of JSON for it.
- shared_text.xls (~5 MB, needs python3-xlwt): 300,000 cells (25,000 rows of 13) holding one
  shared string of 32,767 characters (the most xlwt writes); `read` prints ~10 GB of JSON for it.

In both shared_text files the amount column (F) of the item rows holds the number 1, so that the
import reads them to the end; every other cell holds the shared string.

Only the Python standard library is needed for the .xlsx files; the .xls is skipped with a note
when xlwt is missing (Debian: apt-get install python3-xlwt).
"""

import pathlib
import sys
import tempfile
import zipfile

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PACKAGE_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

DEPTH = 1_000_000
COLUMNS = 13
AMOUNT_COLUMN = 5


def rows_for(text_cells: int) -> int:
    """Rows of COLUMNS cells holding this many texts: all of the header row, all but the
    amount of each item row."""
    return 1 + -(-(text_cells - COLUMNS) // (COLUMNS - 1))


def letters(i: int, width: int = 10) -> str:
    """i written in base 26 with the letters a-z, `width` letters long."""
    out = []
    for _ in range(width):
        out.append(chr(ord("a") + i % 26))
        i //= 26
    return "".join(out)


def write_xlsx(path: pathlib.Path, sheet: str, shared_strings: str | None = None) -> None:
    book_rels = (f'<Relationship Id="rId1" Type="{REL_NS}/worksheet" '
                 'Target="worksheets/sheet1.xml"/>')
    if shared_strings is not None:
        book_rels += (f'<Relationship Id="rId2" Type="{REL_NS}/sharedStrings" '
                      'Target="sharedStrings.xml"/>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", DECL + (
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" '
            'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/></Types>'))
        z.writestr("_rels/.rels", DECL + f'<Relationships xmlns="{PACKAGE_REL_NS}">'
                   f'<Relationship Id="rId1" Type="{REL_NS}/officeDocument" '
                   'Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", DECL + f'<workbook xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">'
                   '<sheets><sheet name="清单" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   DECL + f'<Relationships xmlns="{PACKAGE_REL_NS}">{book_rels}</Relationships>')
        if shared_strings is not None:
            z.writestr("xl/sharedStrings.xml", shared_strings)
        z.writestr("xl/worksheets/sheet1.xml", sheet)


def nested_sheet(prefix_per_level: bool) -> str:
    opens, closes = [], []
    for i in range(DEPTH):
        if prefix_per_level:
            p = letters(i)
            opens.append(f'<{p}:row xmlns:{p}="{MAIN_NS}">')
            closes.append(f"</{p}:row>")
        else:
            opens.append("<abcdefghij:row>")
            closes.append("</abcdefghij:row>")
    closes.reverse()
    return (DECL + f'<worksheet xmlns="{MAIN_NS}" xmlns:abcdefghij="{MAIN_NS}"><sheetData>'
            + "".join(opens) + "".join(closes) + "</sheetData></worksheet>")


def column_name(col: int) -> str:
    name = ""
    col += 1
    while col:
        col, rest = divmod(col - 1, 26)
        name = chr(ord("A") + rest) + name
    return name


def long_text(chars: int) -> str:
    # Varied enough not to be a single repeated letter; plain ASCII, nothing to escape.
    return "".join(letters(i, 1) for i in range(chars))


def shared_text_xlsx(path: pathlib.Path) -> None:
    rows = rows_for(50_000)
    cols = [column_name(c) for c in range(COLUMNS)]
    body = []
    for r in range(1, rows + 1):
        body.append(f'<row r="{r}">')
        for i, c in enumerate(cols):
            if r > 1 and i == AMOUNT_COLUMN:
                body.append(f'<c r="{c}{r}"><v>1</v></c>')
            else:
                body.append(f'<c r="{c}{r}" t="s"><v>0</v></c>')
        body.append("</row>")
    sheet = (DECL + f'<worksheet xmlns="{MAIN_NS}"><sheetData>' + "".join(body)
             + "</sheetData></worksheet>")
    sst = (DECL + f'<sst xmlns="{MAIN_NS}" count="{rows * COLUMNS}" uniqueCount="1">'
           f"<si><t>{long_text(10_000)}</t></si></sst>")
    write_xlsx(path, sheet, sst)


def shared_text_xls(path: pathlib.Path) -> bool:
    try:
        import xlwt
    except ImportError:
        return False
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("清单")
    text = long_text(32_767)
    for r in range(rows_for(300_000)):
        for c in range(COLUMNS):
            sheet.write(r, c, 1 if r and c == AMOUNT_COLUMN else text)
    book.save(str(path))
    return True


def main() -> int:
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(
        tempfile.mkdtemp(prefix="kpxml-hostile-"))
    out.mkdir(parents=True, exist_ok=True)
    written = []
    for name, per_level in (("nested_row.xlsx", False),
                            ("nested_row_prefix_per_level.xlsx", True)):
        write_xlsx(out / name, nested_sheet(per_level))
        written.append(out / name)
    shared_text_xlsx(out / "shared_text.xlsx")
    written.append(out / "shared_text.xlsx")
    if shared_text_xls(out / "shared_text.xls"):
        written.append(out / "shared_text.xls")
    else:
        print("shared_text.xls skipped: python3-xlwt is not installed", file=sys.stderr)
    for path in written:
        print(f"{path}\t{path.stat().st_size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
