// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include "model/invoice_limits.h"

#include <QHash>

namespace kpxml::cli {

namespace {

// "10000、100000、1000000 或 10000000" for the usage error.
QString limitChoices()
{
    QStringList items = invoiceLimitItems();
    const QString last = items.takeLast();
    return items.join(u'、') + QStringLiteral(" 或 ") + last;
}

ParseResult usageError(const QString &what)
{
    return {std::nullopt, what};
}

} // namespace

QString usageText()
{
    return QStringLiteral(
               "用法：\n"
               "  kpxml-cli read WORKBOOK [--summary] [--rates|--factor]\n"
               "      读取工作簿的活动工作表（与窗口的“Excel文件导入”相同），以 JSON 输出。\n"
               "  kpxml-cli export WORKBOOK --buyer TEXT --mode manual|auto [选项]\n"
               "  kpxml-cli export WORKBOOK --format einvoice --template FILE --buyer TEXT [选项]\n"
               "      读取工作簿并导出发票文件（与窗口的“数据导出”相同）。选项：\n"
               "        --format xml|einvoice xml：开票软件的 XML "
               "文件（默认）；einvoice：电子发票服务\n"
               "                              平台的批量开具文件（数电发票），写入 --root 下的\n"
               "                              “数电批量开票文件”，每行按其税率，不用 --mode\n"
               "        --template FILE       与 --format einvoice 一起：从平台下载的批量开具模板\n"
               "        --invoice-type %3\n"
               "                              与 --format einvoice 一起：发票类型（默认 %4）\n"
               "        --rates               "
               "按每行税率计税：每行金额除以（1＋该行税率），税率列须为有效税率\n"
               "        --factor              按固定系数 1.17 计税（程序原有的方式）\n"
               "                              两者都不给时，按程序旁 kpxml.ini "
               "中窗口的“按每行税率计税”设置\n"
               "                              （没有该文件时按固定系数）；read 命令同样适用\n"
               "        --tax-number TEXT     购方税号\n"
               "        --bank-account TEXT   购方银行帐号\n"
               "        --address-phone TEXT  购方地址电话\n"
               "        --remarks TEXT        备注\n"
               "        --reviewer TEXT       复核人\n"
               "        --payee TEXT          收款人\n"
               "        --code-version TEXT   商品编码版本号（默认 1）\n"
               "        --tax-flag 0|1|2      含税标志（默认 1）\n"
               "        --limit %1  发票限额(不含税)（默认 %2）\n"
               "        --indent              写缩进格式的 XML\n"
               "        --from-register       "
               "从购方信息库按购方名称取税号、帐号、地址电话、复核人、收款人\n"
               "        --root DIR            输出文件夹所在的目录（默认：kpxml.ini "
               "中选定的输出位置；\n"
               "                              未选定时为程序所在目录，安装版为文档文件夹下的 "
               "kpxml）\n"
               "        --register CONNECTION 与 --from-register "
               "一起：使用数据库服务器上的购方信息库\n"
               "  kpxml-cli init-db [--db PATH | --register CONNECTION]\n"
               "      在 PATH（默认：kpxml.ini 所选的购方信息库，未设置时为程序旁的 "
               "DBInfo.db）新建空的\n"
               "      购方信息库；已有文件时拒绝。用 --register 时在数据库服务器上新建购方信息表\n"
               "      CustomerInfo；已有该表时拒绝，不作任何改动。\n"
               "  kpxml-cli copy-register --from DBInfo.db [--register CONNECTION]\n"
               "      把购方信息库文件中的全部记录按原顺序复制到空的购方信息库（默认：kpxml.ini "
               "所选的）；\n"
               "      目标中已有记录时拒绝，不作任何改动。\n"
               "  CONNECTION 是 libpq 连接串（如 \"host=db.example dbname=kpxml user=clerk\"）或\n"
               "  postgresql:// URI；密码不写在这里，由 ~/.pgpass、PGPASSFILE 或服务文件提供。\n"
               "  kpxml-cli --help\n")
        .arg(invoiceLimitItems().join(u'|'), invoiceLimitItems().at(DefaultInvoiceLimitIndex),
             einvoice::invoiceKindTexts().join(u'|'), einvoice::invoiceKindTexts().constFirst());
}

ParseResult parseArguments(const QStringList &args)
{
    Options o;
    if (args.isEmpty())
        return usageError(QStringLiteral("缺少命令"));
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        o.command = Command::Help;
        return {o, {}};
    }

    const QString &command = args.first();
    if (command == u"read")
        o.command = Command::Read;
    else if (command == u"export")
        o.command = Command::Export;
    else if (command == u"init-db")
        o.command = Command::InitDb;
    else if (command == u"copy-register")
        o.command = Command::CopyRegister;
    else
        return usageError(QStringLiteral("未知命令：%1").arg(command));

    // Options that take a value, per command.
    QHash<QString, QString *> valued;
    QHash<QString, bool *> flags;
    QString mode;
    QString format;
    QString invoiceType;
    QString taxFlag;
    QString registerConnection;
    bool haveBuyer = false;
    switch (o.command) {
    case Command::Read:
        flags.insert(QStringLiteral("--summary"), &o.summaryOnly);
        break;
    case Command::Export:
        valued.insert(QStringLiteral("--buyer"), &o.header.buyerName);
        valued.insert(QStringLiteral("--tax-number"), &o.header.buyer.taxNumber);
        valued.insert(QStringLiteral("--bank-account"), &o.header.buyer.bankAccount);
        valued.insert(QStringLiteral("--address-phone"), &o.header.buyer.addressPhone);
        valued.insert(QStringLiteral("--remarks"), &o.header.remarks);
        valued.insert(QStringLiteral("--reviewer"), &o.header.buyer.reviewer);
        valued.insert(QStringLiteral("--payee"), &o.header.buyer.payee);
        valued.insert(QStringLiteral("--code-version"), &o.header.codeVersion);
        valued.insert(QStringLiteral("--tax-flag"), &taxFlag);
        valued.insert(QStringLiteral("--limit"), &o.header.limitText);
        valued.insert(QStringLiteral("--mode"), &mode);
        valued.insert(QStringLiteral("--format"), &format);
        valued.insert(QStringLiteral("--template"), &o.templatePath);
        valued.insert(QStringLiteral("--invoice-type"), &invoiceType);
        valued.insert(QStringLiteral("--root"), &o.root);
        flags.insert(QStringLiteral("--indent"), &o.indented);
        flags.insert(QStringLiteral("--from-register"), &o.fromRegister);
        valued.insert(QStringLiteral("--register"), &registerConnection);
        break;
    case Command::InitDb:
        valued.insert(QStringLiteral("--db"), &o.dbPath);
        valued.insert(QStringLiteral("--register"), &registerConnection);
        break;
    case Command::CopyRegister:
        valued.insert(QStringLiteral("--from"), &o.copyFrom);
        valued.insert(QStringLiteral("--register"), &registerConnection);
        break;
    case Command::Help:
        break;
    }

    bool rates = false;
    bool factor = false;
    if (o.command == Command::Read || o.command == Command::Export) {
        flags.insert(QStringLiteral("--rates"), &rates);
        flags.insert(QStringLiteral("--factor"), &factor);
    }

    QStringList positional;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a.startsWith(u"--")) {
            QString name = a;
            std::optional<QString> inlineValue;
            if (const qsizetype eq = a.indexOf(u'='); eq > 0) {
                name = a.left(eq);
                inlineValue = a.mid(eq + 1);
            }
            if (auto *flag = flags.value(name)) {
                if (inlineValue)
                    return usageError(QStringLiteral("选项 %1 不带值").arg(name));
                *flag = true;
            } else if (auto *target = valued.value(name)) {
                if (inlineValue) {
                    *target = *inlineValue;
                } else {
                    if (i + 1 >= args.size())
                        return usageError(QStringLiteral("选项 %1 缺少值").arg(name));
                    *target = args[++i];
                }
                if (name == u"--buyer")
                    haveBuyer = true;
                if (name == u"--register")
                    o.registerConnection = registerConnection;
            } else {
                return usageError(QStringLiteral("未知选项：%1").arg(a));
            }
        } else {
            positional.append(a);
        }
    }

    switch (o.command) {
    case Command::Read:
    case Command::Export:
        if (positional.size() != 1)
            return usageError(QStringLiteral("需要恰好一个工作簿文件"));
        o.workbook = positional.first();
        break;
    case Command::InitDb:
    case Command::CopyRegister:
    case Command::Help:
        if (!positional.isEmpty())
            return usageError(QStringLiteral("多余的参数：%1").arg(positional.first()));
        break;
    }

    if (o.command == Command::InitDb && o.registerConnection && !o.dbPath.isEmpty())
        return usageError(QStringLiteral("--db 与 --register 只能选一个"));
    if (o.command == Command::CopyRegister && o.copyFrom.isEmpty())
        return usageError(QStringLiteral("缺少 --from"));
    if (o.command == Command::Export && o.registerConnection && !o.fromRegister)
        return usageError(QStringLiteral("--register 只能与 --from-register 一起使用"));
    if (rates && factor)
        return usageError(QStringLiteral("--rates 和 --factor 只能选一个"));
    if (rates)
        o.taxMode = TaxMode::PerLineRates;
    else if (factor)
        o.taxMode = TaxMode::Factor;

    if (o.command == Command::Export) {
        if (!haveBuyer)
            return usageError(QStringLiteral("缺少 --buyer"));
        if (format == u"einvoice") {
            o.format = ExportFormat::Einvoice;
            if (o.templatePath.isEmpty())
                return usageError(QStringLiteral("--format einvoice 需要 --template"));
            if (!mode.isEmpty() || o.indented || factor)
                return usageError(QStringLiteral(
                    "--format einvoice 不用 --mode、--indent 和 --factor（每行按其税率）"));
            if (!invoiceType.isEmpty()) {
                const std::optional<einvoice::InvoiceKind> kind =
                    einvoice::parseInvoiceKind(invoiceType);
                if (!kind)
                    return usageError(QStringLiteral("--invoice-type 只能是 ")
                                      + einvoice::invoiceKindTexts().join(QStringLiteral(" 或 ")));
                o.invoiceKind = *kind;
            }
        } else if (!format.isEmpty() && format != u"xml") {
            return usageError(QStringLiteral("--format 只能是 xml 或 einvoice"));
        } else if (!o.templatePath.isEmpty() || !invoiceType.isEmpty()) {
            return usageError(
                QStringLiteral("--template 和 --invoice-type 只能与 --format einvoice 一起使用"));
        } else if (mode == u"manual") {
            o.automaticMode = false;
        } else if (mode == u"auto") {
            o.automaticMode = true;
        } else {
            return usageError(mode.isEmpty() ? QStringLiteral("缺少 --mode")
                                             : QStringLiteral("--mode 只能是 manual 或 auto"));
        }
        if (!invoiceLimitItems().contains(o.header.limitText))
            return usageError(QStringLiteral("--limit 只能是 ") + limitChoices());
        if (!taxFlag.isEmpty()) {
            if (taxFlag != u"0" && taxFlag != u"1" && taxFlag != u"2")
                return usageError(QStringLiteral("--tax-flag 只能是 0、1 或 2"));
            o.header.taxFlag = taxFlag.toInt();
        }
    }
    return {o, {}};
}

} // namespace kpxml::cli
