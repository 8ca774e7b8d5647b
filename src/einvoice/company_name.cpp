// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/company_name.h"

#include <array>

namespace kpxml::einvoice {

namespace {

// The endings of the names of buyers that the platform treats as units, in one place.
constexpr std::array<QStringView, 9> CompanyEndings{
    u"公司", u"厂", u"集团", u"中心", u"合作社", u"事务所", u"医院", u"学校", u"银行",
};

// The name without a bracketed addition at its end: "甲公司（北京）" reads as "甲公司".
QStringView withoutTrailingBrackets(QStringView name)
{
    for (;;) {
        name = name.trimmed();
        const bool fullWidth = name.endsWith(u'）');
        if (!fullWidth && !name.endsWith(u')'))
            return name;
        const qsizetype open = name.lastIndexOf(fullWidth ? u'（' : u'(');
        if (open <= 0)
            return name;
        name = name.first(open);
    }
}

} // namespace

bool readsAsCompany(QStringView buyerName)
{
    const QStringView name = withoutTrailingBrackets(buyerName);
    for (const QStringView ending : CompanyEndings)
        if (name.endsWith(ending) && name.size() > ending.size())
            return true;
    return false;
}

} // namespace kpxml::einvoice
