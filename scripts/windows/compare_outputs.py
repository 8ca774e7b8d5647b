#!/usr/bin/env python3
"""Compares what the Linux and the Windows kpxml-cli wrote for the same exports:
compare_outputs.py LINUX_FOLDER WINDOWS_FOLDER. Invoice XML files must be the same bytes; the
e-invoice platform's workbooks the same parts with the same contents. Only what the moment of
the export decides may differ: the time in file names (yyyyMMddhhmm and longer digit runs), the
serials built from it inside the workbooks, and the workbook's own creation time."""
import os
import re
import sys
import zipfile

TIME_DIGITS = re.compile(rb"\d{12,}")
CREATED = re.compile(rb"<dcterms:(created|modified)[^>]*>[^<]*</dcterms:\1>")


def files(root):
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            key = TIME_DIGITS.sub(b"#", rel.encode()).decode()
            found.setdefault(key, []).append(path)
    return {key: sorted(paths) for key, paths in found.items()}


def workbook_parts(path):
    with zipfile.ZipFile(path) as z:
        return {n: CREATED.sub(b"", TIME_DIGITS.sub(b"#", z.read(n))) for n in z.namelist()}


def main():
    linux, windows = files(sys.argv[1]), files(sys.argv[2])
    problems = []
    if sorted(linux) != sorted(windows):
        problems.append(f"different files:\n  Linux only: {sorted(set(linux) - set(windows))}"
                        f"\n  Windows only: {sorted(set(windows) - set(linux))}")
    compared = 0
    for key in sorted(set(linux) & set(windows)):
        for a, b in zip(linux[key], windows[key]):
            compared += 1
            if key.endswith(".xlsx"):
                if workbook_parts(a) != workbook_parts(b):
                    problems.append(f"workbooks differ: {key}")
            elif open(a, "rb").read() != open(b, "rb").read():
                problems.append(f"bytes differ: {key}")
    if compared == 0:
        problems.append("nothing was written")
    for p in problems:
        print("identical output:", p, file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"identical output: {compared} files the same on Linux and Windows")


if __name__ == "__main__":
    main()
