#!/usr/bin/python3
# Copyright (C) 2026 kpxml developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the e-invoice batch-issue templates the tests read and fill.

    /usr/bin/python3 scripts/make_einvoice_templates.py [OUTPUT_DIR]
    /usr/bin/python3 scripts/make_einvoice_templates.py --full-size OUTPUT_DIR

OUTPUT_DIR defaults to tests/data/einvoice/ in the repository. Only Debian's Python 3 is needed:
the parts are written as text and packed with zipfile under a fixed time stamp, so the files come
out byte for byte the same at every run on the same system.

- platform.xlsx: laid out like the platform's current template: eleven sheets in their order with
  the hidden ones, inline strings everywhere and an empty shared-strings part, text-formatted
  column styles, row 1 merged notes, row 2 rule texts with the hand-typed "限N字符" variants,
  row 3 headers (line breaks, the merged L3:O3 header), panes frozen below row 3, drop-downs over
  rows 4-1001 as inline lists, as ranges on a hidden sheet and as defined names, the version cell
  excelVersion!A4, a few hundred defined names, and sheets 3 and 4 with their headers.
- older_layout.xlsx: an earlier layout: 26 basic columns in another order (备注 in column 13),
  fewer sheets, the texts of rows 2 and 3 as shared strings.
- bad_missing_sheet.xlsx (no sheet "2-发票明细信息"), bad_filled.xlsx (data in row 4),
  bad_not_zip.xlsx (a text file), bad_missing_header.xlsx (no header "发票类型").
- damaged copies of platform.xlsx, each in one way: bad_crc, bad_size (a false size),
  bad_method (an unknown compression), bad_encrypted, bad_duplicate (two entries of one name),
  bad_claims_small (60 MB of zeros that claim 1,000 bytes), bad_broken_part (an untouched part
  cut short), bad_latin1_sheet, bad_utf16_sheet, bad_utf16_no_bom (the basic sheet in another
  encoding); and two whose drop-downs do not fit kpxml's own values: bad_serial_list (a list on
  发票流水号), bad_tax_included_list (是否含税 without 是).

With --full-size only platform.xlsx is written, at the platform's size: a hidden region sheet of
about 4.5 MB and some 3,200 defined names (a workbook part of about 250 KB), for the benchmark.
"""

import pathlib
import sys
import warnings
import zipfile
from xml.sax.saxutils import escape

FIXED_TIME = (2026, 4, 1, 0, 0, 0)
MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
LAST_DATA_ROW = 1001

# Cell styles of styles.xml: 0 default, 1 text data column, 2 text data column (other width),
# 3 header, 4 rule text, 5 notes.
TEXT_STYLE = 1
TEXT_STYLE_WIDE = 2
HEADER_STYLE = 3
RULE_STYLE = 4
NOTES_STYLE = 5

INVOICE_HEADERS = [
    "发票流水号", "发票类型", "特定业务类型", "是否含税", "受票方自然人标识", "购买方名称",
    "购买方纳税人识别号", "购买方证件类型", "购买方证件号码", "购买方国籍（或地区）", "购买方地址",
    "购买方所在地区（报废产品收购必填）", None, None, None, "购买方详细地址（报废产品收购必填）",
    "购买方电话", "购买方开户银行", "购买方银行账号", "是否展示购买方地址电话银行账号",
    "是否开具涉税专业服务发票品目", "涉税专业服务协议编号", "备注", "报废产品销售类型",
    "每千克煤炭\n发热量", "干基全硫", "干燥无灰基挥发分", "销售方开户行", "销售方银行账号",
    "是否展示销售方地址电话银行账号", "购买方邮箱", "购买方经办人姓名", "购买方经办人证件类型",
    "购买方经办人证件号码", "经办人国籍(地区)", "经办人自然人纳税人识别号",
    "放弃享受减按1%征收率\n原因", "收款人", "复核人",
]

# Row 2 of the basic sheet, typed by hand: brackets of both widths, stray tabs, blanks and line
# breaks, and the merged region L-P left empty.
INVOICE_RULES = [
    "必填\n(限20字符)", "必填（限10字符）", "非必填", "必填，是/否", "是/否", "必填\t（限100字符)",
    " 条件必填（限20字符） ", "非必填", "(限30字符)", "非必填", "（限100字符）",
    None, None, None, None, None,
    "（限50字符）\n", "(限100字符)", " （限100字符） ", "非必填", "是/否", "（限50字符）",
    "\t(限230字符)", "非必填", "非必填", "非必填", "非必填", "（限100字符）", "(限100字符)",
    "非必填", "(限100字符)", "（限40字符）", "非必填", "（限30字符）", "非必填", "（限20字符）",
    "非必填", "（限16字符）", "（限16字符)",
]

LINE_HEADERS = [
    "发票流水号", "项目名称", "商品和服务税收编码", "规格型号", "单位", "数量", "单价", "金额",
    "税率", "折扣金额", "是否使用优惠政策", "优惠政策类型", "即征即退类型", "煤炭种类",
]

LINE_RULES = [
    "必填（限20字符）", "必填\n（限100字符）", "必填(限20字符)", "（限40字符）", "条件必填（限22字符）",
    "条件必填（限16字符，小数点后最多13位）", "条件必填\n(限16字符，小数点后最多13位)",
    "必填（限16字符，保留两位小数）", "必填（限8字符）", "（限16字符，保留两位小数）", "是/否",
    "（限15字符）", "（限46字符）", "（限15字符）",
]

ID_TYPES = ["居民身份证", "护照", "港澳居民来往内地通行证", "台湾居民来往大陆通行证", "外国人永久居留身份证"]
POLICY_TYPES = ["免税", "不征税", "简易征收", "按3%简易征收", "按5%简易征收", "稀土产品", "超税负3%即征即退"]
COUNTRIES = ["中国", "中国香港", "中国澳门", "中国台湾", "美国", "日本", "德国", "新加坡"]
PROVINCES = ["北京市", "天津市", "河北省", "山西省", "上海市", "江苏省", "浙江省", "广东省"]


def col_name(index):
    """0 -> A, 25 -> Z, 26 -> AA."""
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(ord("A") + rest) + name
    return name


def inline_cell(ref, text, style):
    space = ' xml:space="preserve"' if text != text.strip() else ""
    return (f'<c r="{ref}" s="{style}" t="inlineStr"><is><t{space}>{escape(text)}</t></is></c>')


class Strings:
    """Either inline strings (the platform's way) or a shared-strings table (the older one)."""

    def __init__(self, shared):
        self.shared = shared
        self.items = []

    def cell(self, ref, text, style):
        if not self.shared:
            return inline_cell(ref, text, style)
        if text not in self.items:
            self.items.append(text)
        return f'<c r="{ref}" s="{style}" t="s"><v>{self.items.index(text)}</v></c>'

    def part(self):
        body = "".join(
            f'<si><t xml:space="preserve">{escape(t)}</t></si>' for t in self.items)
        n = len(self.items)
        return f'{XML_HEAD}<sst xmlns="{MAIN_NS}" count="{n}" uniqueCount="{n}">{body}</sst>'


def validation(sqref, formula):
    return (f'<dataValidation type="list" allowBlank="true" showErrorMessage="true" '
            f'sqref="{sqref}"><formula1>{escape(formula)}</formula1></dataValidation>')


def inline_list(values):
    return '"' + ",".join(values) + '"'


def data_sheet(strings, notes, rules, headers, cols, merges, validations, extra_rows=()):
    """A visible sheet: notes, rules and headers on rows 1-3, frozen panes, drop-downs."""
    width = len(headers)
    rows = [f'<row r="1" ht="120" customHeight="1">{strings.cell("A1", notes, NOTES_STYLE)}</row>']
    for number, texts, style in ((2, rules, RULE_STYLE), (3, headers, HEADER_STYLE)):
        cells = "".join(strings.cell(f"{col_name(i)}{number}", t, style)
                        for i, t in enumerate(texts) if t is not None)
        rows.append(f'<row r="{number}">{cells}</row>')
    for number, texts in extra_rows:
        cells = "".join(strings.cell(f"{col_name(i)}{number}", t, TEXT_STYLE)
                        for i, t in enumerate(texts) if t)
        rows.append(f'<row r="{number}">{cells}</row>')
    col_xml = "".join(f'<col min="{a}" max="{b}" width="{w}" style="{s}" customWidth="1"/>'
                      for a, b, w, s in cols)
    merge_xml = "".join(f'<mergeCell ref="{m}"/>' for m in merges)
    dv_xml = "".join(validation(s, f) for s, f in validations)
    return (f'{XML_HEAD}<worksheet xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">'
            '<dimension ref="A1"/>'
            '<sheetViews><sheetView workbookViewId="0">'
            '<pane ySplit="3.0" topLeftCell="A4" activePane="bottomLeft" state="frozen"/>'
            '<selection pane="bottomLeft"/></sheetView></sheetViews>'
            '<sheetFormatPr defaultRowHeight="15.0"/>'
            f'<cols>{col_xml}</cols><sheetData>{"".join(rows)}</sheetData>'
            f'<mergeCells count="{len(merges)}">{merge_xml}</mergeCells>'
            f'<dataValidations count="{len(validations)}">{dv_xml}</dataValidations>'
            '<pageMargins bottom="0.75" footer="0.3" header="0.3" left="0.7" right="0.7" top="0.75"/>'
            f'</worksheet>')


def list_sheet(strings, columns):
    """A hidden sheet of lists: each entry of `columns` is one column's values from row 1."""
    height = max(len(v) for v in columns)
    rows = []
    for r in range(height):
        cells = "".join(strings.cell(f"{col_name(c)}{r + 1}", v[r], 0)
                        for c, v in enumerate(columns) if r < len(v))
        rows.append(f'<row r="{r + 1}">{cells}</row>')
    return (f'{XML_HEAD}<worksheet xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">'
            f'<dimension ref="A1"/><sheetViews><sheetView workbookViewId="0"/></sheetViews>'
            f'<sheetFormatPr defaultRowHeight="15.0"/><sheetData>{"".join(rows)}</sheetData>'
            '<pageMargins bottom="0.75" footer="0.3" header="0.3" left="0.7" right="0.7" top="0.75"/>'
            '</worksheet>')


def styles_part():
    # Number format 49 is the built-in text format "@".
    xfs = ['<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>',
           '<xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="true"/>',
           '<xf numFmtId="49" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="true" applyBorder="true"/>',
           '<xf numFmtId="49" fontId="1" fillId="2" borderId="1" xfId="0" applyNumberFormat="true" applyFont="true" applyFill="true" applyBorder="true"><alignment horizontal="center" vertical="center" wrapText="true"/></xf>',
           '<xf numFmtId="49" fontId="2" fillId="0" borderId="1" xfId="0" applyNumberFormat="true" applyFont="true" applyBorder="true"><alignment wrapText="true"/></xf>',
           '<xf numFmtId="49" fontId="2" fillId="0" borderId="0" xfId="0" applyNumberFormat="true" applyFont="true"><alignment vertical="top" wrapText="true"/></xf>']
    return (f'{XML_HEAD}<styleSheet xmlns="{MAIN_NS}"><numFmts count="0"/>'
            '<fonts count="3"><font><sz val="11.0"/><name val="宋体"/></font>'
            '<font><b val="true"/><sz val="11.0"/><name val="宋体"/></font>'
            '<font><sz val="10.0"/><color rgb="FFFF0000"/><name val="宋体"/></font></fonts>'
            '<fills count="3"><fill><patternFill patternType="none"/></fill>'
            '<fill><patternFill patternType="darkGray"/></fill>'
            '<fill><patternFill patternType="solid"><fgColor rgb="FFC0C0C0"/></patternFill></fill></fills>'
            '<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>'
            '<border><left style="thin"/><right style="thin"/><top style="thin"/><bottom style="thin"/><diagonal/></border></borders>'
            '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
            f'<cellXfs count="{len(xfs)}">{"".join(xfs)}</cellXfs>'
            '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
            '<dxfs count="0"/><tableStyles count="0"/></styleSheet>')


def package(path, sheets, defined_names, strings):
    """sheets: (name, state or None, xml). Writes the package with a fixed time stamp."""
    sheet_xml = "".join(
        f'<sheet name="{escape(name)}" sheetId="{i + 1}"'
        + (f' state="{state}"' if state else "") + f' r:id="rId{i + 3}"/>'
        for i, (name, state, _) in enumerate(sheets))
    names_xml = "".join(
        f'<definedName name="{escape(n)}"' + (f' localSheetId="{l}"' if l is not None else "")
        + f'>{escape(v)}</definedName>' for n, v, l in defined_names)
    workbook = (f'{XML_HEAD}<workbook xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">'
                '<workbookPr date1904="false"/><bookViews><workbookView activeTab="0"/></bookViews>'
                f'<sheets>{sheet_xml}</sheets><definedNames>{names_xml}</definedNames></workbook>')
    rels = [f'<Relationship Id="rId1" Target="sharedStrings.xml" '
            f'Type="{REL_NS}/sharedStrings"/>',
            f'<Relationship Id="rId2" Target="styles.xml" Type="{REL_NS}/styles"/>']
    rels += [f'<Relationship Id="rId{i + 3}" Target="worksheets/sheet{i + 1}.xml" '
             f'Type="{REL_NS}/worksheet"/>' for i in range(len(sheets))]
    pkg_rels = 'http://schemas.openxmlformats.org/package/2006/relationships'
    overrides = "".join(
        f'<Override ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml" '
        f'PartName="/xl/worksheets/sheet{i + 1}.xml"/>' for i in range(len(sheets)))
    parts = [
        ("[Content_Types].xml",
         f'{XML_HEAD}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default ContentType="application/vnd.openxmlformats-package.relationships+xml" Extension="rels"/>'
         '<Default ContentType="application/xml" Extension="xml"/>'
         '<Override ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml" PartName="/docProps/app.xml"/>'
         '<Override ContentType="application/vnd.openxmlformats-package.core-properties+xml" PartName="/docProps/core.xml"/>'
         '<Override ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml" PartName="/xl/sharedStrings.xml"/>'
         '<Override ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml" PartName="/xl/styles.xml"/>'
         '<Override ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml" PartName="/xl/workbook.xml"/>'
         f'{overrides}</Types>'),
        ("_rels/.rels",
         f'{XML_HEAD}<Relationships xmlns="{pkg_rels}">'
         '<Relationship Id="rId1" Target="xl/workbook.xml" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"/>'
         '<Relationship Id="rId2" Target="docProps/app.xml" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties"/>'
         '<Relationship Id="rId3" Target="docProps/core.xml" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"/>'
         '</Relationships>'),
        ("docProps/app.xml",
         f'{XML_HEAD}<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">'
         '<Application>Apache POI</Application></Properties>'),
        ("docProps/core.xml",
         f'{XML_HEAD}<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
         'xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
         '<dcterms:created xsi:type="dcterms:W3CDTF">2026-04-01T00:00:00Z</dcterms:created>'
         '</cp:coreProperties>'),
        ("xl/sharedStrings.xml", strings.part()),
        ("xl/styles.xml", styles_part()),
        ("xl/workbook.xml", workbook),
        ("xl/_rels/workbook.xml.rels",
         f'{XML_HEAD}<Relationships xmlns="{pkg_rels}">{"".join(rels)}</Relationships>'),
    ]
    parts += [(f"xl/worksheets/sheet{i + 1}.xml", xml) for i, (_, _, xml) in enumerate(sheets)]
    write_zip(path, [(name, text.encode("utf-8")) for name, text in parts])


def write_zip(path, entries):
    with zipfile.ZipFile(path, "w") as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            info.external_attr = 0
            z.writestr(info, data, compresslevel=6)


def invoice_sheet(strings, headers=INVOICE_HEADERS, rules=INVOICE_RULES, extra_rows=(),
                  yes_no=("是", "否"), extra_validations=()):
    last = col_name(len(headers) - 1)
    cols = [(1, 11, 20.0, TEXT_STYLE), (12, 15, 12.0, TEXT_STYLE_WIDE),
            (16, len(headers), 20.0, TEXT_STYLE)]
    # The drop-downs stay where the platform's columns are, whatever the headers say.
    col = {h: col_name(i) for i, h in enumerate(INVOICE_HEADERS) if h}
    rows = f"4:{LAST_DATA_ROW}"
    ref = lambda h: f"{col[h]}{rows.replace(':', ':' + col[h])}"
    validations = [
        (ref("发票类型"), inline_list(["增值税专用发票", "普通发票"])),
        # Two columns share one validation, as the platform's template has them.
        (f'{ref("是否含税")} {ref("受票方自然人标识")}', inline_list(list(yes_no))),
        (ref("购买方证件类型"), "zjlx"),
        (ref("购买方国籍（或地区）"), "gjhdq!$A$1:$A$8"),
        (ref("购买方所在地区（报废产品收购必填）"), "sheng"),
        (ref("购买方详细地址（报废产品收购必填）"), "INDIRECT($L4)"),
        (ref("是否展示购买方地址电话银行账号"),
         inline_list(["展示地址、电话", "展示开户银行、银行账号", "展示地址、电话、开户银行及银行账号"])),
    ]
    validations += list(extra_validations)
    merges = [f"A1:{last}1", "L2:P2", "L3:O3"]
    notes = ("填表说明：\n1、本模板仅适用于开具数电发票；\n2、发票流水号为销售方自行编制的唯一标识（限20字符），"
             "用于关联发票明细信息、特定业务信息和附加要素信息；\n3、暂不支持差额征税和减按征收发票的开具；\n"
             "4、所有单元格均按文本格式填写；\n5、是否含税为“是”时，明细中的单价、金额为含税价。")
    return data_sheet(strings, notes, rules, headers, cols, merges, validations, extra_rows)


def line_sheet(strings):
    cols = [(1, 14, 18.0, TEXT_STYLE)]
    validations = [
        ("K4:K1001", inline_list(["是", "否"])),
        ("L4:L1001", "'sfzjlx'!$C$1:$C$7"),
    ]
    notes = ("填表说明：\n1、金额必填；数量、单价只填其一时，按“金额=单价×数量”计算另一项；\n"
             "2、税率按小数填写，如13%填0.13；\n3、明细超过2000行可能导致开具失败，超过5000行无法开具。")
    return data_sheet(strings, notes, LINE_RULES, LINE_HEADERS, cols, ["A1:N1"], validations)


def simple_sheet(strings, title, headers):
    cols = [(1, len(headers), 18.0, TEXT_STYLE)]
    rules = ["必填（限20字符）"] + ["非必填"] * (len(headers) - 1)
    return data_sheet(strings, f"填表说明：{title}", rules, headers, cols,
                      [f"A1:{col_name(len(headers) - 1)}1"], [])


def platform_sheets(strings, hidden_rows, invoice=None, lines=None, drop=()):
    regions = [[f"{p}{i:02d}区" for i in range(1, 4)] for p in PROVINCES]
    region_rows = max(hidden_rows, 1)
    xzqh_columns = [[f"{PROVINCES[r % len(PROVINCES)]}{r:06d}街道" for r in range(region_rows)]]
    sheets = [
        ("1-发票基本信息", None, invoice or invoice_sheet(strings)),
        ("sfzjlx", "hidden", list_sheet(strings, [ID_TYPES, [], POLICY_TYPES])),
        ("excelVersion", "hidden",
         list_sheet(strings, [["版本", "", "", "pt:20260401"]])),
        ("gjhdq", "hidden", list_sheet(strings, [COUNTRIES])),
        ("xzqhjdxz", "hidden", list_sheet(strings, xzqh_columns)),
        ("2-发票明细信息", None, lines or line_sheet(strings)),
        ("3-特定业务信息", None, simple_sheet(
            strings, "特定业务信息", ["发票流水号", "特定业务类型", "建筑服务发生地", "建筑项目名称"])),
        ("xzqhdm", "hidden", list_sheet(strings, [PROVINCES] + regions)),
        ("xzqhdmJzfw", "hidden", list_sheet(strings, [PROVINCES])),
        ("jtgjlx", "hidden", list_sheet(strings, [["飞机", "火车", "长途汽车", "公共交通", "出租车", "汽车", "船舶", "其他"]])),
        ("4-附加要素信息", None, simple_sheet(
            strings, "附加要素信息", ["发票流水号", "附加要素名称", "附加要素类型", "附加要素值"])),
    ]
    return [s for s in sheets if s[0] not in drop]


def platform_names(sheet_names, region_names=200):
    names = [("zjlx", "sfzjlx!$A$1:$A$5", None),
             ("sheng", "xzqhdm!$A$1:$A$8", None),
             ("_xlnm._FilterDatabase", "'1-发票基本信息'!$A$3:$AM$3", 0)]
    xzqhdm = sheet_names.index("xzqhdm") if "xzqhdm" in sheet_names else None
    if xzqhdm is not None:
        for i, p in enumerate(PROVINCES):
            names.append((p, f"xzqhdm!${col_name(i + 1)}$1:${col_name(i + 1)}$3", None))
            for d in range(3):
                names.append((f"{p}{d + 1:02d}区", f"xzqhjdxz!$A${i * 3 + d + 1}:$A${i * 3 + d + 1}", None))
    # Region codes, as the cascading lists of the platform's template use them by the thousand.
    names += [(f"QH_{code:06d}", f"xzqhjdxz!$A${code % 50 + 1}:$A${code % 50 + 2}", None)
              for code in range(110000, 110000 + region_names)]
    return names


def write_platform(path, hidden_rows=24, invoice=None, drop=(), region_names=200):
    strings = Strings(shared=False)
    sheets = platform_sheets(strings, hidden_rows, invoice=invoice(strings) if invoice else None,
                             drop=drop)
    package(path, sheets, platform_names([s[0] for s in sheets], region_names), strings)


def write_older(path):
    """26 basic columns in another order, 备注 in column 13; texts as shared strings."""
    strings = Strings(shared=True)
    headers = [
        "发票流水号", "发票类型", "是否含税", "购买方名称", "购买方纳税人识别号", "购买方地址",
        "购买方电话", "购买方开户银行", "购买方银行账号", "收款人", "复核人",
        "是否展示购买方地址电话银行账号", "备注", "特定业务类型", "受票方自然人标识",
        "购买方证件类型", "购买方证件号码", "购买方国籍（或地区）", "购买方邮箱",
        "销售方开户行", "销售方银行账号", "是否展示销售方地址电话银行账号", "购买方经办人姓名",
        "购买方经办人证件类型", "购买方经办人证件号码", "经办人国籍(地区)",
    ]
    rules = ["必填(限20字符)", "必填(限10字符)", "必填", "必填(限100字符)", "(限20字符)",
             "(限100字符)", "(限50字符)", "(限100字符)", "(限100字符)", "(限16字符)",
             "(限16字符)", "", "(限200字符)"] + ["非必填"] * 13
    cols = [(1, 26, 20.0, TEXT_STYLE)]
    validations = [("B4:B1001", inline_list(["增值税专用发票", "普通发票"])),
                   ("C4:C1001", inline_list(["是", "否"]))]
    invoice = data_sheet(strings, "填表说明", rules, headers, cols, ["A1:Z1"], validations)
    sheets = [
        ("1-发票基本信息", None, invoice),
        ("2-发票明细信息", None, line_sheet(strings)),
        ("3-特定业务信息", None, simple_sheet(strings, "特定业务信息", ["发票流水号", "特定业务类型"])),
        ("sfzjlx", "hidden", list_sheet(strings, [ID_TYPES, [], POLICY_TYPES])),
        ("excelVersion", "hidden", list_sheet(strings, [["版本", "", "", "pt:20240101"]])),
    ]
    package(path, sheets, [("zjlx", "sfzjlx!$A$1:$A$5", None)], strings)


def zip_entries(path):
    with zipfile.ZipFile(path) as z:
        return [(info.filename, z.read(info)) for info in z.infolist()]


# Offsets in a zip's local file header and central directory record (APPNOTE 4.3.7, 4.3.12).
LOCAL = {"flags": 6, "method": 8, "crc": 14, "size": 22, "name_length": 26, "name": 30}
CENTRAL = {"flags": 8, "method": 10, "crc": 16, "size": 24, "name_length": 28, "name": 46}


def patch_entry(data, name, **fields):
    """Changes fields (flags are or-ed in) of entry `name` in both of its headers."""
    data = bytearray(data)
    wanted = name.encode("utf-8")
    widths = {"flags": 2, "method": 2, "crc": 4, "size": 4}
    for signature, where in ((b"PK\x03\x04", LOCAL), (b"PK\x01\x02", CENTRAL)):
        at = data.find(signature)
        while at >= 0:
            length = int.from_bytes(data[at + where["name_length"]:at + where["name_length"] + 2], "little")
            if bytes(data[at + where["name"]:at + where["name"] + length]) == wanted:
                for field, value in fields.items():
                    start, width = at + where[field], widths[field]
                    if field == "flags":
                        value |= int.from_bytes(data[start:start + width], "little")
                    data[start:start + width] = value.to_bytes(width, "little")
            at = data.find(signature, at + 4)
    return bytes(data)


def write_damaged(out):
    """Templates damaged as a download or a disk can damage them, each in one way: the reader
    must refuse every one before a copy is filled."""
    platform = out / "platform.xlsx"
    entries = zip_entries(platform)
    untouched = "xl/styles.xml"

    def variant(name, entries=entries, **patch):
        path = out / name
        write_zip(path, entries)
        for entry, fields in patch.items():
            path.write_bytes(patch_entry(path.read_bytes(), entry, **fields))

    variant("bad_crc.xlsx", **{untouched: {"crc": 0x12345678}})
    variant("bad_size.xlsx", **{untouched: {"size": 100}})
    variant("bad_method.xlsx", **{untouched: {"method": 97}})  # WavPack: no zip reader has it
    variant("bad_encrypted.xlsx", **{untouched: {"flags": 1}})
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # zipfile warns of the very duplicate wanted here
        variant("bad_duplicate.xlsx", entries=entries + [(untouched, dict(entries)[untouched])])
    # 60 MB of zeros deflate to some 60 KB and claim 1,000 bytes.
    variant("bad_claims_small.xlsx", entries=entries + [("xl/media/image1.bin", bytes(60 << 20))],
            **{"xl/media/image1.bin": {"size": 1000}})
    variant("bad_broken_part.xlsx",
            entries=[(n, d[:-20] if n == untouched else d) for n, d in entries])

    def recoded(encoding, declared, bom=b""):
        out_entries = []
        for n, d in entries:
            if n == "xl/worksheets/sheet1.xml":
                text = d.decode("utf-8").replace('encoding="UTF-8"', f'encoding="{declared}"')
                d = bom + text.encode(encoding, errors="xmlcharrefreplace")
            out_entries.append((n, d))
        return out_entries

    variant("bad_latin1_sheet.xlsx", entries=recoded("iso-8859-1", "ISO-8859-1"))
    variant("bad_utf16_sheet.xlsx", entries=recoded("utf-16-le", "UTF-16", bom=b"\xff\xfe"))
    variant("bad_utf16_no_bom.xlsx", entries=recoded("utf-16-le", "UTF-16"))

    write_platform(out / "bad_serial_list.xlsx", invoice=lambda s: invoice_sheet(
        s, extra_validations=[("A4:A1001", inline_list(["FP0001", "FP0002"]))]))
    write_platform(out / "bad_tax_included_list.xlsx",
                   invoice=lambda s: invoice_sheet(s, yes_no=("否",)))


def main(argv):
    args = list(argv)
    full_size = "--full-size" in args
    if full_size:
        args.remove("--full-size")
        if not args:
            sys.exit("--full-size needs an output folder")
    out = pathlib.Path(args[0]) if args else (
        pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "einvoice")
    out.mkdir(parents=True, exist_ok=True)
    if full_size:
        write_platform(out / "platform.xlsx", hidden_rows=45000, region_names=3150)
        return
    write_platform(out / "platform.xlsx")
    write_older(out / "older_layout.xlsx")
    write_platform(out / "bad_missing_sheet.xlsx", drop=("2-发票明细信息",))
    filled_row = (4, ["FP0001", "普通发票", "", "是", "", "甲公司"])
    write_platform(out / "bad_filled.xlsx",
                   invoice=lambda s: invoice_sheet(s, extra_rows=[filled_row]))
    no_kind = [h if h != "发票类型" else "发票种类" for h in INVOICE_HEADERS]
    write_platform(out / "bad_missing_header.xlsx",
                   invoice=lambda s: invoice_sheet(s, headers=no_kind))
    (out / "bad_not_zip.xlsx").write_text("发票流水号,发票类型\nFP0001,普通发票\n", encoding="utf-8")
    write_damaged(out)


if __name__ == "__main__":
    main(sys.argv[1:])
