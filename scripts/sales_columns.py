# Copyright (C) 2026 kpxml developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The captions of the sales list's first row, for the scripts that write workbooks.

The 13 columns the program reads, in order; the program's own list is src/model/sales_columns.h.
"""

CAPTIONS = [
    "名称", "型号", "单位", "数量", "单价(含税)", "金额(含税)", "税率",
    "商品编码", "企业商品编码", "是否优惠政策标志", "零税率标识", "优惠政策说明", "折扣额",
]
