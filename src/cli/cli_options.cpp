// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include "model/invoice_limits.h"
#include "model/tax_flag.h"

#include <algorithm>

namespace kpxml::cli {

namespace {

// The arguments as read, before the checks that need all of them turn them into Options.
struct Reading
{
    Options options;
    // Kept as typed, like the three texts below, because whether it is allowed depends on
    // --format, which may come later on the command line.
    QString mode;        // export --mode
    QString format;      // export --format
    QString invoiceType; // export --invoice-type
    QString taxFlag;     // export --tax-flag
    // Two flags rather than one mode, so that giving both --rates and --factor can be noticed and
    // refused whatever their order.
    bool rates = false;
    bool factor = false;
    bool buyerGiven = false; // an empty --buyer is given too: the export's check names it
};

// One option of a command: how it is written, what the usage says of it and what it sets.
struct OptionRow
{
    // Written with its dashes, as the parser compares it with the whole name typed.
    QString name;      // "--buyer"
    // Also decides how the parser reads the option: with a name here it must find a value, without
    // one it refuses a value.
    QString valueName; // "TEXT" in the usage; empty for a switch, which takes no value
    // The usage's lines under the command, one per '\n'; a text that starts with '\n' starts
    // under the help column. Empty when the command's synopsis names the option instead.
    QString help;
    // A plain function pointer, so a setter cannot capture anything; all it changes must be
    // reached through the Reading it is given.
    void (*set)(Reading &, const QString &value); // a switch gets an empty value
};

// One command, described once for both the parser and the usage text. An option added here is
// accepted and, if it has a help text, listed without a change elsewhere.
struct CommandTable
{
    // The key by which tableOf finds the row, and what the parser puts into the Options it
    // answers.
    Command command;
    QString name;         // as typed after kpxml-cli
    QStringList synopses; // the usage's "kpxml-cli NAME ..." lines, after the name
    QString description;  // the usage's lines under the synopses, one per '\n'
    bool takesWorkbook;   // exactly one argument that is not an option; else none
    QList<OptionRow> options;
    // The checks that need every argument: the usage error, or empty when the options stand.
    QString (*finish)(Reading &);
};

// "10000、100000、1000000 或 10000000", for the usage errors.
QString choices(QStringList items)
{
    // The list is the function's own copy, so taking the last item leaves the caller's list whole.
    // It must not be empty; a single item is answered alone, without the "or".
    const QString last = items.takeLast();
    return items.isEmpty() ? last : items.join(u'、') + QStringLiteral(" 或 ") + last;
}

// The order counts: finishExport takes position 1 to mean automatic mode. The usage and the error
// text are built from the same list.
const QStringList &modeWords()
{
    static const QStringList words{QStringLiteral("manual"), QStringLiteral("auto")};
    return words;
}

// The order counts here too: finishExport compares with position 0 for the XML file and position 1
// for the e-invoice file.
const QStringList &formatWords()
{
    static const QStringList words{QStringLiteral("xml"), QStringLiteral("einvoice")};
    return words;
}

// The numbers --tax-flag takes: the index of each of the window's items.
QStringList taxFlagNumbers()
{
    // Three items would give "0", "1" and "2", so a number's place in this list equals the number
    // itself; finishExport relies on that.
    QStringList numbers;
    for (qsizetype i = 0; i < taxFlagItems().size(); ++i)
        numbers.append(QString::number(i));
    return numbers;
}

// Without a help text the usage leaves the option's own lines out, which suits read, whose
// synopsis names it; export passes a text.
OptionRow ratesOption(const QString &help = {})
{
    return {
        QStringLiteral("--rates"), {}, help, [](Reading &r, const QString &) { r.rates = true; }};
}

OptionRow factorOption(const QString &help = {})
{
    return {
        QStringLiteral("--factor"), {}, help, [](Reading &r, const QString &) { r.factor = true; }};
}

// Shared by export, init-db and copy-register, so the option is spelled and stored alike in all
// three. What it may be combined with is left to each command's finish check.
OptionRow registerOption(const QString &help = {})
{
    return {QStringLiteral("--register"), QStringLiteral("CONNECTION"), help,
            [](Reading &r, const QString &v) { r.options.registerConnection = v; }};
}

// --rates or --factor, when one was given; read and export take them alike.
QString takeTaxMode(Reading &r)
{
    // With neither flag, taxMode is left untouched, so later code can still tell that the command
    // line made no choice.
    if (r.rates && r.factor)
        return QStringLiteral("--rates 和 --factor 只能选一个");
    if (r.rates)
        r.options.taxMode = TaxMode::PerLineRates;
    else if (r.factor)
        r.options.taxMode = TaxMode::Factor;
    return {};
}

// Turns the texts of the Reading into Options and stops at the first rule broken, so the order of
// the checks decides which error the user sees. Fields may already be set when a later check
// fails; that does no harm, because parseArguments then answers the error without the Options.
QString finishExport(Reading &r)
{
    Options &o = r.options;
    if (o.registerConnection && !o.fromRegister)
        return QStringLiteral("--register 只能与 --from-register 一起使用");
    if (QString error = takeTaxMode(r); !error.isEmpty())
        return error;
    if (!r.buyerGiven)
        return QStringLiteral("缺少 --buyer");
    // This branch covers all of the e-invoice format; the branches after it deal with the XML
    // format or an unknown word.
    if (r.format == formatWords().at(1)) {
        o.format = ExportFormat::Einvoice;
        if (o.templatePath.isEmpty())
            return QStringLiteral("--format einvoice 需要 --template");
        // --rates is let through, since this format taxes each line at its rate anyway. --mode is
        // refused whatever its value, so its word is not checked here.
        if (!r.mode.isEmpty() || o.indented || r.factor)
            return QStringLiteral(
                "--format einvoice 不用 --mode、--indent 和 --factor（每行按其税率）");
        // An empty type leaves invoiceKind at the default that Options carries.
        if (!r.invoiceType.isEmpty()) {
            const std::optional<einvoice::InvoiceKind> kind =
                einvoice::parseInvoiceKind(r.invoiceType);
            if (!kind)
                return QStringLiteral("--invoice-type 只能是 ")
                    + choices(einvoice::invoiceKindTexts());
            o.invoiceKind = *kind;
        }
    } else if (!r.format.isEmpty() && r.format != formatWords().at(0)) {
        // Reached for a format that is neither empty nor one of the two words. An empty one counts
        // as XML, the default.
        return QStringLiteral("--format 只能是 ") + choices(formatWords());
    } else if (!o.templatePath.isEmpty() || !r.invoiceType.isEmpty()) {
        // From here on the format is XML. The e-invoice options are refused rather than ignored,
        // and before a missing --mode is reported, so the user learns of the mismatch first.
        return QStringLiteral("--template 和 --invoice-type 只能与 --format einvoice 一起使用");
    } else if (r.mode.isEmpty()) {
        return QStringLiteral("缺少 --mode");
    } else if (const qsizetype word = modeWords().indexOf(r.mode); word >= 0) {
        // The position in modeWords is the answer: "manual" is 0 and gives false, "auto" is 1 and
        // gives true.
        o.automaticMode = word == 1;
    } else {
        return QStringLiteral("--mode 只能是 ") + choices(modeWords());
    }
    // Runs for both formats and whether or not --limit was given. The text must equal one of the
    // items exactly, so "10,000" does not pass for "10000".
    if (!invoiceLimitItems().contains(o.header.limitText))
        return QStringLiteral("--limit 只能是 ") + choices(invoiceLimitItems());
    if (!r.taxFlag.isEmpty()) {
        // Compares texts instead of converting to a number, so "01" or "+1" is refused although it
        // would convert to 1. The position found is the flag's value.
        const qsizetype flag = taxFlagNumbers().indexOf(r.taxFlag);
        if (flag < 0)
            return QStringLiteral("--tax-flag 只能是 ") + choices(taxFlagNumbers());
        o.header.taxFlag = static_cast<int>(flag);
    }
    return {};
}

// takeTaxMode serves directly as the finish check, because the two tax switches are the only
// options of read that can contradict each other. None of the options has a help text; the
// synopsis names them all.
CommandTable readTable()
{
    return {Command::Read,
            QStringLiteral("read"),
            {QStringLiteral("WORKBOOK [--summary] [--rates|--factor]")},
            QStringLiteral("读取工作簿的活动工作表（与窗口的“Excel文件导入”相同），以 JSON 输出。"),
            true,
            {
                {QStringLiteral("--summary"),
                 {},
                 {},
                 [](Reading &r, const QString &) { r.options.summaryOnly = true; }},
                ratesOption(),
                factorOption(),
            },
            takeTaxMode};
}

// Builds the word lists in the usage from the same functions that finishExport checks against, so
// the help and the accepted values cannot drift apart. The defaults it prints come from the
// constants, the lists and a fresh InvoiceHeader for the same reason.
CommandTable exportTable()
{
    const QStringList limits = invoiceLimitItems();
    const QStringList kinds = einvoice::invoiceKindTexts();
    // Each setter writes one field; the checks after the last argument see them all together.
    const QList<OptionRow> options{
        {QStringLiteral("--buyer"),
         QStringLiteral("TEXT"),
         {},
         [](Reading &r, const QString &v) {
             r.options.header.buyerName = v;
             r.buyerGiven = true;
         }},
        {QStringLiteral("--mode"),
         modeWords().join(u'|'),
         {},
         [](Reading &r, const QString &v) { r.mode = v; }},
        {QStringLiteral("--format"), formatWords().join(u'|'),
         QStringLiteral("xml：开票软件的 XML 文件（默认）；einvoice：电子发票服务\n"
                        "平台的批量开具文件（数电发票），写入 --root 下的\n"
                        "“数电批量开票文件”，每行按其税率，不用 --mode"),
         [](Reading &r, const QString &v) { r.format = v; }},
        {QStringLiteral("--template"), QStringLiteral("FILE"),
         QStringLiteral("与 --format einvoice 一起：从平台下载的批量开具模板"),
         [](Reading &r, const QString &v) { r.options.templatePath = v; }},
        {QStringLiteral("--invoice-type"), kinds.join(u'|'),
         QStringLiteral("\n与 --format einvoice 一起：发票类型（默认 %1）").arg(kinds.constFirst()),
         [](Reading &r, const QString &v) { r.invoiceType = v; }},
        ratesOption(
            QStringLiteral("按每行税率计税：每行金额除以（1＋该行税率），税率列须为有效税率")),
        factorOption(
            QStringLiteral("按固定系数 1.17 计税（程序原有的方式）\n"
                           "两者都不给时，按 kpxml.ini（见下面的文件位置）中窗口的\n"
                           "“按每行税率计税”设置（没有该文件时按固定系数）；read 命令同样适用")),
        {QStringLiteral("--tax-number"), QStringLiteral("TEXT"), QStringLiteral("购方税号"),
         [](Reading &r, const QString &v) { r.options.header.buyer.taxNumber = v; }},
        {QStringLiteral("--bank-account"), QStringLiteral("TEXT"), QStringLiteral("购方银行帐号"),
         [](Reading &r, const QString &v) { r.options.header.buyer.bankAccount = v; }},
        {QStringLiteral("--address-phone"), QStringLiteral("TEXT"), QStringLiteral("购方地址电话"),
         [](Reading &r, const QString &v) { r.options.header.buyer.addressPhone = v; }},
        {QStringLiteral("--remarks"), QStringLiteral("TEXT"), QStringLiteral("备注"),
         [](Reading &r, const QString &v) { r.options.header.remarks = v; }},
        {QStringLiteral("--reviewer"), QStringLiteral("TEXT"), QStringLiteral("复核人"),
         [](Reading &r, const QString &v) { r.options.header.buyer.reviewer = v; }},
        {QStringLiteral("--payee"), QStringLiteral("TEXT"), QStringLiteral("收款人"),
         [](Reading &r, const QString &v) { r.options.header.buyer.payee = v; }},
        {QStringLiteral("--code-version"), QStringLiteral("TEXT"),
         QStringLiteral("商品编码版本号（默认 %1）").arg(InvoiceHeader().codeVersion),
         [](Reading &r, const QString &v) { r.options.header.codeVersion = v; }},
        {QStringLiteral("--tax-flag"), taxFlagNumbers().join(u'|'),
         QStringLiteral("含税标志（默认 %1）").arg(DefaultTaxFlag),
         [](Reading &r, const QString &v) { r.taxFlag = v; }},
        {QStringLiteral("--limit"), limits.join(u'|'),
         QStringLiteral("发票限额(不含税)（默认 %1）").arg(limits.at(DefaultInvoiceLimitIndex)),
         [](Reading &r, const QString &v) { r.options.header.limitText = v; }},
        {QStringLiteral("--indent"),
         {},
         QStringLiteral("写缩进格式的 XML"),
         [](Reading &r, const QString &) { r.options.indented = true; }},
        {QStringLiteral("--from-register"),
         {},
         QStringLiteral("从购方信息库按购方名称取税号、帐号、地址电话、复核人、收款人"),
         [](Reading &r, const QString &) { r.options.fromRegister = true; }},
        {QStringLiteral("--root"), QStringLiteral("DIR"),
         QStringLiteral("输出文件夹所在的目录（默认：kpxml.ini 中选定的输出位置；\n"
                        "未选定时为程序所在目录，安装版为文档文件夹下的 kpxml）"),
         [](Reading &r, const QString &v) { r.options.root = v; }},
        registerOption(QStringLiteral("与 --from-register 一起：使用数据库服务器上的购方信息库")),
    };
    // The options appear in the usage in the order of the list above. --buyer and --mode have no
    // help text there, so the synopses must keep naming them.
    return {Command::Export,
            QStringLiteral("export"),
            {QStringLiteral("WORKBOOK --buyer TEXT --mode manual|auto [选项]"),
             QStringLiteral("WORKBOOK --format einvoice --template FILE --buyer TEXT [选项]")},
            QStringLiteral("读取工作簿并导出发票文件（与窗口的“数据导出”相同）。选项："),
            true,
            options,
            finishExport};
}

// Both options may be missing, so the finish check refuses only the two together.
CommandTable initDbTable()
{
    return {
        Command::InitDb,
        QStringLiteral("init-db"),
        {QStringLiteral("[--db PATH | --register CONNECTION]")},
        QStringLiteral(
            "在 PATH（默认：kpxml.ini 所选的购方信息库，未设置时为程序旁的 DBInfo.db，安装版为\n"
            "~/.local/share/kpxml/DBInfo.db）新建空的购方信息库；已有文件时拒绝。\n"
            "用 --register 时在数据库服务器上新建购方信息表 CustomerInfo；已有该表时拒绝，\n"
            "不作任何改动。"),
        false,
        {
            {QStringLiteral("--db"),
             QStringLiteral("PATH"),
             {},
             [](Reading &r, const QString &v) { r.options.dbPath = v; }},
            registerOption(),
        },
        [](Reading &r) {
            // An empty --db counts as not given, so it does not clash with --register.
            if (r.options.registerConnection && !r.options.dbPath.isEmpty())
                return QStringLiteral("--db 与 --register 只能选一个");
            // Spelled out because a lambda without a declared return type cannot deduce one from
            // empty braces.
            return QString();
        }};
}

// Only --from is required; without --register the copy goes to the register chosen in the
// settings, as the description says.
CommandTable copyRegisterTable()
{
    return {
        Command::CopyRegister,
        QStringLiteral("copy-register"),
        {QStringLiteral("--from DBInfo.db [--register CONNECTION]")},
        QStringLiteral(
            "把购方信息库文件中的全部记录按原顺序复制到空的购方信息库（默认：kpxml.ini 所选的）；\n"
            "目标中已有记录时拒绝，不作任何改动。"),
        false,
        {
            {QStringLiteral("--from"),
             QStringLiteral("DBInfo.db"),
             {},
             [](Reading &r, const QString &v) { r.options.copyFrom = v; }},
            registerOption(),
        },
        [](Reading &r) {
            // An empty value, as in "--from=", is treated like a missing option.
            return r.options.copyFrom.isEmpty() ? QStringLiteral("缺少 --from") : QString();
        }};
}

// In the order the usage lists them.
const QList<CommandTable> &commandTables()
{
    // Built on first use and then kept for the life of the process, so the pointers that tableOf
    // hands out stay valid.
    static const QList<CommandTable> tables{readTable(), exportTable(), initDbTable(),
                                            copyRegisterTable()};
    return tables;
}

// Answers nullptr for a command without a row, such as Command::Help; callers must test for it.
const CommandTable *tableOf(Command command)
{
    const QList<CommandTable> &tables = commandTables();
    const auto found = std::find_if(tables.begin(), tables.end(), [command](const CommandTable &t) {
        return t.command == command;
    });
    return found == tables.end() ? nullptr : &*found;
}

// An option's help lines: its name and value at the options' indent, the help from the help
// column on. A name that reaches the column is followed by two spaces instead.
QString optionUsage(const OptionRow &row)
{
    constexpr qsizetype NameIndent = 8;
    constexpr qsizetype HelpColumn = 30;
    // For "--remarks TEXT" this is 14 characters. The width between indent and help column is 30 -
    // 8 = 22, so 8 blanks follow and the help starts at column 30. "--format xml|einvoice" has 21
    // and gets one blank; from 22 on the two fixed blanks are used.
    const QString named = row.valueName.isEmpty() ? row.name : row.name + u' ' + row.valueName;
    // Splitting yields at least one line, even from an empty text, so taking the first is valid.
    const QStringList lines = row.help.split(u'\n');
    QString text = QString(NameIndent, u' ') + named;
    // An empty first line means the help began with a line break: the name then stands alone,
    // without trailing blanks, and the help follows below it.
    if (!lines.constFirst().isEmpty()) {
        text += named.size() < HelpColumn - NameIndent
            ? QString(HelpColumn - NameIndent - named.size(), u' ')
            : QStringLiteral("  ");
        text += lines.constFirst();
    }
    text += u'\n';
    // Starts at 1, as the first line already stands beside the name.
    for (qsizetype i = 1; i < lines.size(); ++i)
        text += QString(HelpColumn, u' ') + lines.at(i) + u'\n';
    return text;
}

// An empty first member marks the failure; a successful parse fills it and leaves the text empty.
ParseResult usageError(const QString &what)
{
    return {std::nullopt, what};
}

} // namespace

// Puts together the synopses, the description and the options, each at its own indent. A command
// without a row gives an empty text.
QString commandUsage(Command command)
{
    const CommandTable *table = tableOf(command);
    if (!table)
        return {};
    QString text;
    for (const QString &synopsis : table->synopses)
        text += QStringLiteral("  kpxml-cli ") + table->name + u' ' + synopsis + u'\n';
    for (const QString &line : table->description.split(u'\n'))
        text += QStringLiteral("      ") + line + u'\n';
    for (const OptionRow &row : table->options) {
        // Options without a help text are still accepted by the parser; they are only left out of
        // this list.
        if (!row.help.isEmpty())
            text += optionUsage(row);
    }
    return text;
}

// Names every option in table order, also those the usage does not list separately. The list is
// empty for a command without a row.
QStringList optionNames(Command command)
{
    QStringList names;
    if (const CommandTable *table = tableOf(command)) {
        for (const OptionRow &row : table->options)
            names.append(row.name);
    }
    return names;
}

// Joins the usage of each command in table order, then adds the notes that hold for more than one
// of them.
QString usageText()
{
    QString text = QStringLiteral("用法：\n");
    for (const CommandTable &table : commandTables())
        text += commandUsage(table.command);
    return text
        + QStringLiteral(
               "  CONNECTION 是 libpq 连接串（如 \"host=db.example dbname=kpxml user=clerk\"）或\n"
               "  postgresql:// URI；密码不写在这里，由 ~/.pgpass、PGPASSFILE 或服务文件提供。\n"
               "  文件位置：放在可写入的文件夹中使用时，kpxml.ini、DBInfo.db "
               "和输出文件夹都在程序旁。\n"
               "  安装版（/usr/bin）为各人自己的 ~/.config/kpxml/kpxml.ini（没有时读\n"
               "  /etc/kpxml/kpxml.ini）、~/.local/share/kpxml/DBInfo.db 和文档文件夹下的 kpxml，\n"
               "  只有本人能读写；样板工作簿和使用说明在 /usr/share/doc/kpxml。\n"
               "  kpxml-cli --help\n");
}

// Picks the command's row by the first argument, lets each option's setter write into a Reading,
// then checks the number of plain arguments and last the rules between options. The first error
// ends the parse, so a misspelled option is reported before a missing one.
ParseResult parseArguments(const QStringList &args)
{
    if (args.isEmpty())
        return usageError(QStringLiteral("缺少命令"));
    // Looked for before anything is parsed, so help is given even beside an unknown command or an
    // incomplete option.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")))
        return {Options{}, {}}; // Command::Help, wherever it stands

    const QList<CommandTable> &tables = commandTables();
    const auto table = std::find_if(tables.begin(), tables.end(),
                                    [&](const CommandTable &t) { return t.name == args.first(); });
    if (table == tables.end())
        return usageError(QStringLiteral("未知命令：%1").arg(args.first()));

    Reading reading;
    reading.options.command = table->command;
    QStringList positional;
    // Starts at 1, because argument 0 is the command's name.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // Only two dashes make an option; a word with a single dash is taken as a plain argument.
        // Values of options do not arrive here, since the step that reads them moves i past them.
        if (!a.startsWith(u"--")) {
            positional.append(a);
            continue;
        }
        // --name VALUE or --name=VALUE
        QString name = a;
        std::optional<QString> inlineValue;
        // Splits at the first "=" only, so a value may hold more of them: "--register=host=db"
        // gives the name "--register" and the value "host=db". Without any "=" the index is -1 and
        // the name stays whole.
        if (const qsizetype eq = a.indexOf(u'='); eq > 0) {
            name = a.left(eq);
            inlineValue = a.mid(eq + 1);
        }
        // Searches this command's own options only, so an option that belongs to another command
        // is unknown here.
        const auto row = std::find_if(table->options.begin(), table->options.end(),
                                      [&](const OptionRow &r) { return r.name == name; });
        if (row == table->options.end())
            return usageError(QStringLiteral("未知选项：%1").arg(a));
        if (row->valueName.isEmpty()) {
            // Tests whether a value was attached, not whether it has text, so "--rates=" is
            // refused too.
            if (inlineValue)
                return usageError(QStringLiteral("选项 %1 不带值").arg(name));
            row->set(reading, {});
        } else if (inlineValue) {
            // May be empty, as in "--buyer=". An option given twice keeps the later value, since
            // the setters simply assign.
            row->set(reading, *inlineValue);
        } else if (i + 1 < args.size()) {
            // The next argument is the value whatever it looks like, even with leading dashes, and
            // i moves on so that it is not read again as an option.
            row->set(reading, args[++i]);
        } else {
            return usageError(QStringLiteral("选项 %1 缺少值").arg(name));
        }
    }

    if (table->takesWorkbook) {
        // None and two or more are refused alike; the size test must come before the first element
        // is read.
        if (positional.size() != 1)
            return usageError(QStringLiteral("需要恰好一个工作簿文件"));
        reading.options.workbook = positional.constFirst();
    } else if (!positional.isEmpty()) {
        return usageError(QStringLiteral("多余的参数：%1").arg(positional.constFirst()));
    }
    // Must come after the loop: the checks compare options with each other, and these may stand in
    // any order. It also completes the Options, so they are not ready before this call.
    if (const QString error = table->finish(reading); !error.isEmpty())
        return usageError(error);
    // Only the Options leave the function; the raw texts and flags of the Reading have served
    // their purpose once the finish check has passed.
    return {reading.options, {}};
}

} // namespace kpxml::cli
