// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "buyers/register_failure.h"

#include "model/messenger.h"

#include <QRegularExpression>
#include <QStringList>

namespace kpxml {

namespace {

// Other leaves the switch for the return below it, which also serves a value that no case names,
// so the function always has a sentence to give.
QString sentence(RegisterFailure failure)
{
    switch (failure) {
    case RegisterFailure::Unreachable:
        return QStringLiteral("无法连接购方信息库服务器，本次操作没有执行。"
                              "请检查网络连接，或请管理员检查服务器。");
    case RegisterFailure::ConnectionLost:
        return QStringLiteral("与购方信息库服务器的连接中断，本次操作没有保存。请再操作一次。");
    case RegisterFailure::OutcomeUnknown:
        return QStringLiteral("与购方信息库服务器的连接在保存的最后一步中断，无法确认本次操作是否"
                              "已保存。请重新选择购方名称查看，需要时再操作一次。");
    case RegisterFailure::LockTimeout:
        return QStringLiteral("购方信息库正被其他开票员或程序占用（已锁定），等候超时，"
                              "本次操作没有执行。请稍后再试。");
    case RegisterFailure::TableMissing:
        return QStringLiteral("购方信息库中没有购方信息表（CustomerInfo），本次操作没有执行。"
                              "请管理员用 kpxml-cli init-db 建表。");
    case RegisterFailure::Other:
        break;
    }
    return QStringLiteral("购方信息库拒绝了本次操作，没有保存任何改动。"
                          "请把下面的原因告诉管理员。");
}

} // namespace

QString readableStoreText(const QString &databaseText, const QString &driverText)
{
    // The PostgreSQL driver appends the error code in parentheses, "()" when there is none.
    static const QRegularExpression code(QStringLiteral("\\s*\\([0-9A-Z]{0,5}\\)\\s*$"));
    QString text = databaseText;
    // The pattern is anchored at the end of the text, so parentheses inside a message stay.
    text.remove(code);
    QStringList kept;
    bool inStatement = false; // after "LINE n:", up to and with the caret line under it
    for (const QString &line : text.split(u'\n')) {
        const QString bare = line.trimmed();
        // The tab is looked for in the untrimmed line, since trimming would have removed it.
        if (bare.isEmpty() || line.startsWith(u'\t'))
            continue;
        if (bare.startsWith(u"LINE ") || bare.startsWith(u"QUERY:")
            || bare.startsWith(u"STATEMENT:") || bare.startsWith(u"CONTEXT:")) {
            inStatement = bare.startsWith(u"LINE ");
            continue;
        }
        // A lone caret is dropped only after a "LINE n:" line; anywhere else it counts as text.
        if (inStatement && bare == u"^")
            continue;
        inStatement = false;
        const QString simplified = bare.simplified();
        // A message that repeats is shown once, at its first place.
        if (!kept.contains(simplified))
            kept.append(simplified);
    }
    // The driver's text is a fallback for when nothing of the database's text was kept.
    if (kept.isEmpty() && !driverText.trimmed().isEmpty())
        kept.append(driverText.simplified());
    return kept.join(u' ');
}

namespace {

// Without store text the message is the sentence alone, with no empty second line.
QString messageOf(RegisterFailure failure, const QString &storeText)
{
    QStringList lines{sentence(failure)};
    if (!storeText.isEmpty())
        lines.append(storeText);
    return joinLines(lines);
}

} // namespace

RegisterError::RegisterError(RegisterFailure failure, const QString &storeText,
                             const QString &technical)
    : Error(messageOf(failure, storeText), technical)
    , m_failure(failure)
    , m_storeText(storeText)
{
}

} // namespace kpxml
