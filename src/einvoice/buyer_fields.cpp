// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/buyer_fields.h"

#include <QRegularExpression>

#include <array>

namespace kpxml::einvoice {

namespace {

// The full-width forms that clerks type with a Chinese input method, as ASCII, one character for
// one, so that a match in the folded text has the same place in the original.
QString foldWidths(QStringView text)
{
    QString folded(text.size(), Qt::Uninitialized);
    QChar *out = folded.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) // full-width ASCII
            *out++ = QChar(char16_t(u - 0xFF01 + 0x21));
        else if (u == 0x3000) // ideographic space
            *out++ = QChar(u' ');
        else if (u == 0x2014 || u == 0x2013 || u == 0x2212) // dashes and the minus sign
            *out++ = QChar(u'-');
        else
            *out++ = c;
    }
    return folded;
}

bool isBlank(QChar c)
{
    return c.unicode() <= 32 || c == QChar(0x3000);
}

// What may stand between the first part and its number: blanks, punctuation and a label.
QString withoutTrailingLabel(QStringView text, const std::array<QStringView, 9> &labels)
{
    static const QString separators = QStringLiteral(":：,，;；/、");
    qsizetype end = text.size();
    for (bool changed = true; changed;) {
        changed = false;
        while (end > 0 && (isBlank(text[end - 1]) || separators.contains(text[end - 1]))) {
            --end;
            changed = true;
        }
        for (const QStringView label : labels) {
            if (!label.isEmpty() && text.first(end).endsWith(label, Qt::CaseInsensitive)) {
                end -= label.size();
                changed = true;
                break;
            }
        }
    }
    return text.first(end).toString();
}

SplitField splitAt(QStringView text, const QRegularExpression &tail,
                   const std::array<QStringView, 9> &labels)
{
    const QString folded = foldWidths(text);
    const QRegularExpressionMatch m = tail.match(folded);
    if (!m.hasMatch())
        return {text.toString(), QString()};
    return {withoutTrailingLabel(text.first(m.capturedStart()), labels), m.captured().trimmed()};
}

} // namespace

SplitField splitAddressPhone(QStringView trimmedText)
{
    // A mobile number; a landline with its area code and extension.
    static const QString mobile = QStringLiteral(R"((?:\+?86[- ]?)?1[3-9]\d(?:[- ]?\d{4}){2})");
    static const QString landline =
        QStringLiteral(R"((?:\+?86[- ]?)?(?:(?:\(0\d{2,3}\)|0\d{2,3})[- ]?)?\d{7,8})"
                       R"((?:[- ]?(?:转|分机|ext\.?|x)[ ]?\d{1,6}|-\d{1,6})?)");
    static const QString phone = QStringLiteral("(?:%1|%2)(?!\\d)").arg(mobile, landline);
    static const QRegularExpression tail(
        QStringLiteral(R"((?<![\d+])%1(?:[ ]*[/、,;][ ]*%1)*[ ]*$)").arg(phone),
        QRegularExpression::CaseInsensitiveOption);
    static const std::array<QStringView, 9> labels{
        u"联系电话", u"电话号码", u"电话", u"手机", u"tel", u"phone", u"tel.", u"mobile", u"座机"};
    return splitAt(trimmedText, tail, labels);
}

SplitField splitBankAccount(QStringView trimmedText)
{
    static const QRegularExpression tail(QStringLiteral(R"((?<![\d-])\d(?:[ -]?\d){7,}[ ]*$)"));
    static const std::array<QStringView, 9> labels{
        u"银行账号", u"银行帐号", u"账号", u"帐号", u"账户", u"帐户", u"卡号", u"a/c", u"no."};
    return splitAt(trimmedText, tail, labels);
}

} // namespace kpxml::einvoice
