// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/tax_rate.h"

#include "model/text_rules.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <map>

namespace kpxml {

namespace {

// Every rate a sales list may carry and who takes it, in the order the messages list them:
// today's rates and levy rates, which both outputs take, then the older ones that invoices
// issued late for earlier sales still carry, which only the invoicing client takes (the
// e-invoice platform issues today's rates only).
struct RateEntry
{
    int permille;
    bool platformTakes;
};
constexpr std::array<RateEntry, 12> Rates{{
    {130, true},
    {90, true},
    {60, true},
    {50, true},
    {30, true},
    {15, true},
    {10, true},
    {0, true},
    {170, false},
    {160, false},
    {110, false},
    {100, false},
}};

const RateEntry *entryOf(int permille)
{
    const auto it = std::find_if(Rates.begin(), Rates.end(),
                                 [permille](const RateEntry &e) { return e.permille == permille; });
    return it != Rates.end() ? &*it : nullptr;
}

bool takes(const RateEntry &entry, RateTaker taker)
{
    return taker == RateTaker::InvoicingClient || entry.platformTakes;
}

constexpr bool isDigit(QChar c) noexcept
{
    return c >= u'0' && c <= u'9';
}

// A plain decimal "12", "1.5", ".13" scaled by 10^places, when it is a whole number of such
// units and not absurdly large; no sign, no exponent. Every row's rate passes through here, so it
// works on views and allocates nothing.
std::optional<int> scaledDecimal(QStringView text, QStringView decimalSep, int places)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto digitRun = [&] {
        const qsizetype begin = i;
        while (i < n && isDigit(text[i]))
            ++i;
        return text.sliced(begin, i - begin);
    };
    QStringView digits = digitRun();
    QStringView fraction;
    bool hasSep = false;
    for (const QStringView sep : {decimalSep, QStringView(u".")}) {
        if (!hasSep && !sep.isEmpty() && text.sliced(i).startsWith(sep)) {
            hasSep = true;
            i += sep.size();
            fraction = digitRun();
        }
    }
    if (i != n || (digits.isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (fraction.size() > places)
        return std::nullopt;
    while (digits.startsWith(u'0'))
        digits = digits.sliced(1);
    if (digits.size() > 6)
        return std::nullopt;
    // At most 6 + places digits: well inside an int.
    int value = 0;
    for (const QChar c : digits)
        value = value * 10 + (c.unicode() - u'0');
    for (const QChar c : fraction)
        value = value * 10 + (c.unicode() - u'0');
    for (qsizetype k = fraction.size(); k < places; ++k)
        value *= 10;
    return value;
}

QString percentText(int permille)
{
    if (permille == 0)
        return QStringLiteral("0");
    QString text = QString::number(permille / 10);
    if (permille % 10 != 0)
        text += u'.' + QString::number(permille % 10);
    return text + u'%';
}

} // namespace

std::optional<TaxRate> parseTaxRate(QStringView text, QStringView decimalSep)
{
    const QStringView t = trimmedView(text);
    if (t == u"免税" || t == u"不征税")
        return TaxRate{0};
    std::optional<int> permille;
    if (t.endsWith(u'%') || t.endsWith(u'％'))
        permille = scaledDecimal(trimmedView(t.chopped(1)), decimalSep, 1);
    else
        permille = scaledDecimal(t, decimalSep, 3);
    if (!permille || !entryOf(*permille))
        return std::nullopt;
    return TaxRate{*permille};
}

bool isTakenBy(TaxRate rate, RateTaker taker)
{
    const RateEntry *entry = entryOf(rate.permille);
    return entry && takes(*entry, taker);
}

QString acceptedTaxRatesText(RateTaker taker)
{
    QStringList today;
    QStringList older;
    for (const RateEntry &e : Rates) {
        if (takes(e, taker))
            (e.platformTakes ? today : older).append(percentText(e.permille));
    }
    QString text = today.join(u'、');
    if (!older.isEmpty())
        text += QStringLiteral(" 及 ") + older.join(u'、');
    return text;
}

QString perLineRatesSummaryLine()
{
    return QStringLiteral("计税方式：按每行税率");
}

QString slvText(TaxRate rate)
{
    if (rate.permille == 0)
        return QStringLiteral("0");
    QString places = QStringLiteral("%1").arg(rate.permille, 3, 10, QChar(u'0'));
    if (places.endsWith(u'0'))
        places.chop(1);
    return QStringLiteral("0.") + places;
}

Extended rateDivisor(TaxRate rate)
{
    // Parsed from its decimal text, so that the divisor is the extended value nearest to 1 + rate,
    // as 1.17 is for the factor. The accepted rates are parsed once.
    const auto divisorOf = [](int permille) {
        return *tryParseExtended(QStringLiteral("%1.%2")
                                     .arg(1 + permille / 1000)
                                     .arg(permille % 1000, 3, 10, QChar(u'0')),
                                 u".");
    };
    static const std::map<int, Extended> accepted = [&] {
        std::map<int, Extended> m;
        for (const RateEntry &e : Rates)
            m.emplace(e.permille, divisorOf(e.permille));
        return m;
    }();
    const auto it = accepted.find(rate.permille);
    return it != accepted.end() ? it->second : divisorOf(rate.permille);
}

} // namespace kpxml
