// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "buyers/buyer_commands.h"

#include "buyers/buyer_register.h"
#include "buyers/register_failure.h"
#include "model/messenger.h"
#include "model/text_rules.h"

namespace kpxml {

namespace {

// The record the window shows, every text trimmed; the id stays empty.
BuyerRecord shownRecord(const BuyerView &view)
{
    BuyerRecord record;
    record.name = trimmed(view.buyerName());
    record.details = view.buyerDetails().trimmed();
    return record;
}

void showDone(Messenger &messenger, const QString &text, const QString &title)
{
    messenger.messageBox(text, title, MessageIcon::None, MessageButtons::Ok);
}

} // namespace

BuyerEditor::BuyerEditor(BuyerView &view, BuyerRegister &buyers, Messenger &messenger)
    : m_view(view)
    , m_register(buyers)
    , m_messenger(messenger)
{
}

void BuyerEditor::reloadBuyerNames()
{
    m_view.replaceBuyerNames(m_register.buyerNames());
    m_namesBehind = false;
}

QString BuyerEditor::reloadAfterChange(const QStringList &expected, const QString &notice)
{
    try {
        reloadBuyerNames();
        return {};
    } catch (const RegisterError &error) {
        m_view.replaceBuyerNames(expected);
        m_namesBehind = true;
        m_messenger.diagnostic(error.details());
        return joinLines({notice, error.storeText()});
    }
}

void BuyerEditor::reloadIfBehind()
{
    if (!m_namesBehind)
        return;
    try {
        reloadBuyerNames();
    } catch (const RegisterError &error) {
        m_messenger.diagnostic(error.details());
    }
}

void BuyerEditor::pickBuyer()
{
    m_view.setBuyerNameCaptionNormal();
    const BuyerRecord record = m_register.findByName(trimmed(m_view.buyerName()));
    // Every field is emptied, then filled, as the program always has: a watcher of the fields sees
    // each one change, also to the text it already showed.
    m_view.setBuyerDetails(BuyerDetails());
    m_view.setBuyerDetails(record.details);
    // No match leaves every field of the record empty, id included.
    m_pickedId = record.id;
    reloadIfBehind();
}

void BuyerEditor::saveNewBuyer()
{
    const BuyerRecord record = shownRecord(m_view);
    if (record.name.isEmpty() || record.details.taxNumber.isEmpty()
        || record.details.bankAccount.isEmpty() || record.details.addressPhone.isEmpty()) {
        m_messenger.plainMessage(
            QStringLiteral("“购方名称”、“购方税号”、“购方银行帐号”、“购方地址电话”不能为空！"));
        return;
    }
    // The duplicate test compares exactly: "ABC" is a new buyer beside a stored "abc", and a
    // stored name keeps whatever blanks another program left around it. It runs together with
    // the append, so another clerk saving the same name at the same moment cannot slip between.
    if (!m_register.appendIfNew(record)) {
        m_messenger.plainMessage(QStringLiteral("数据库中已存在“") + record.name
                                 + QStringLiteral("”！"));
        return;
    }
    // Stored: from here on nothing may report the save as failed.
    const QString title = QStringLiteral("发票信息保存");
    const QString behind = reloadAfterChange(
        m_view.buyerNames() << record.name,
        QStringLiteral("“%1”已保存，只是购方名称列表没有刷新：列表中已先加上这个名称，"
                       "下次操作购方信息时会再刷新。")
            .arg(record.name));
    showDone(m_messenger, QStringLiteral("保存成功！"), title);
    if (!behind.isEmpty())
        m_messenger.messageBox(behind, title, MessageIcon::Warning, MessageButtons::Ok);
}

void BuyerEditor::modifyPickedBuyer()
{
    const BuyerRecord record = shownRecord(m_view);
    if (record.name.isEmpty())
        return;
    // Targets the record of the last pick whatever name is shown now; no pick, a pick that
    // matched nothing or a record deleted since all leave nothing to change.
    if (m_register.updateById(m_pickedId, record))
        showDone(m_messenger, QStringLiteral("更改成功！"), QStringLiteral("发票信息更新"));
    reloadIfBehind();
}

void BuyerEditor::deleteBuyersOfName()
{
    const QString name = trimmed(m_view.buyerName());
    if (name.isEmpty() || m_register.countByName(name) == 0)
        return;
    m_register.deleteByName(name);
    // Deleted: from here on nothing may report the deletion as failed.
    QStringList remaining = m_view.buyerNames();
    remaining.removeAll(name);
    const QString behind = reloadAfterChange(
        remaining,
        QStringLiteral("“%1”已删除，只是购方名称列表没有刷新：列表中已先去掉这个名称，"
                       "下次操作购方信息时会再刷新。")
            .arg(name));
    m_view.setBuyerName(QString());
    const QString title = QStringLiteral("发票信息删除");
    showDone(m_messenger, QStringLiteral("删除成功！"), title);
    if (!behind.isEmpty())
        m_messenger.messageBox(behind, title, MessageIcon::Warning, MessageButtons::Ok);
}

} // namespace kpxml
