// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "buyers/buyer_register.h"
#include "buyers/register_file.h"
#include "cli/cli_options.h"
#include "cli/descriptor_output.h"
#include "cli/json_output.h"
#include "cli/standard_streams.h"
#include "einvoice/einvoice_export.h"
#include "export/export_command.h"
#include "export/system_reason.h"
#include "import/import_command.h"
#include "model/clock.h"
#include "model/error.h"
#include "model/messenger.h"
#include "model/program_folder.h"
#include "model/sales_list.h"
#include "model/text_rules.h"
#include "settings/data_places.h"
#include "settings/private_data.h"
#include "settings/program_settings.h"
#include "settings/register_choice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <stdexcept>

#include <unistd.h>

using namespace kpxml;

namespace {

void writeTo(std::FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void printLine(std::FILE *stream, const QString &text)
{
    // Messages of the commands join their lines with CR (one with CR LF); a terminal wants LF.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QChar(u'\r'), QChar(u'\n'));
    writeTo(stream, lines.toUtf8() + '\n');
}

// Answers the export's questions as the options say: the confirmation with Yes, the output
// mode with the answer for --mode, and a warning that asks whether to go on with No. Keeps what the command showed for printing.
class ScriptedMessenger final : public Messenger
{
public:
    explicit ScriptedMessenger(bool automaticMode)
        : m_automatic(automaticMode)
    {
    }
    Answer ask(Question question, const QString &text, const QString &) override
    {
        switch (question) {
        case Question::ConfirmExport:
            return Answer::Yes; // asking for the export was the confirmation
        case Question::ExportMode:
            return m_automatic ? Answer::No : Answer::Yes;
        case Question::ExportWithoutTaxNumber:
            // A warning nobody reads is no answer: the export stops and says why.
            shown.append(text + QStringLiteral("（kpxml-cli 回答“否”，未写入任何文件）"));
            return Answer::No;
        }
        throw std::logic_error("kpxml-cli: a question without an answer");
    }
    Answer messageBox(const QString &text, const QString &, MessageIcon,
                      MessageButtons buttons) override
    {
        // Every question of a command goes through ask(), which knows what it answers.
        if (buttons == MessageButtons::YesNo)
            throw std::logic_error("kpxml-cli: a Yes/No box asked without naming its question");
        shown.append(text);
        return Answer::Ok;
    }
    void plainMessage(const QString &text) override { shown.append(text); }
    void errorBox(const QString &text) override { shown.append(text); }

    QStringList shown;

private:
    bool m_automatic;
};

// Where this run keeps its settings, register and output: beside the program, or in the user's
// folders when the program is installed.
const DataPlaces &places()
{
    static const DataPlaces decided =
        decideDataPlaces(currentPlaceFacts(QCoreApplication::applicationDirPath()));
    return decided;
}

// The option wins; without one, the window's setting in kpxml.ini beside the program.
TaxMode taxModeOf(const cli::Options &o, const ProgramSettings &settings)
{
    if (o.taxMode)
        return *o.taxMode;
    return settings.perLineRates ? TaxMode::PerLineRates : TaxMode::Factor;
}

int runRead(const cli::Options &o, const ProgramSettings &settings)
{
    SalesList list;
    SilentImportView view;
    const ImportResult result = runImport(o.workbook, list, view, nullptr, taxModeOf(o, settings));
    cli::DescriptorOutput out(STDOUT_FILENO);
    out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (cli::writeSheetJson(out, list, result.statusText, !o.summaryOnly))
        return 0;
    // A reader that stopped early (`| head`) wants nothing more, least of all a message.
    if (out.lastError() != std::errc::broken_pipe)
        printLine(stderr,
                  QStringLiteral("无法写入标准输出（%1）").arg(systemReason(out.lastError())));
    return 1;
}

// The register a command works on: --register, else the one kpxml.ini chooses.
RegisterLocation chosenRegister(const cli::Options &o, const ProgramSettings &settings)
{
    if (o.registerConnection)
        return RegisterLocation::server(*o.registerConnection);
    return registerLocation(settings.buyerRegister, places().registerFile);
}

// The folder an export makes its output folders in, whichever file it writes: --root wins over
// the place kept in kpxml.ini and the default place.
ProgramFolder outputRoot(const cli::Options &o, const ProgramSettings &settings)
{
    return ProgramFolder(QDir::toNativeSeparators(o.root.isEmpty()
                                                      ? outputRootOf(places(), settings.outputRoot)
                                                      : QDir(o.root).absolutePath()));
}

// An installed program's first run makes the user's empty register, as the window's first start
// does, and says so on stderr (stdout may be a command's JSON).
void makeMissingRegister(const cli::Options &o, const ProgramSettings &settings)
{
    if (!places().makeMissingRegister || o.registerConnection)
        return;
    const RegisterLocation location =
        registerLocation(settings.buyerRegister, places().registerFile);
    if (location.kind != RegisterLocation::Kind::File || !location.refusal.isEmpty())
        return;
    // A register that cannot be made stops only a command that opens it, with the usual message;
    // reading a workbook or exporting without it goes on.
    try {
        if (createRegisterIfMissing(location.target)) {
            printLine(stderr,
                      QStringLiteral("已新建空的购方信息库：%1")
                          .arg(QDir::toNativeSeparators(location.target)));
        }
    } catch (const Error &e) {
        printLine(stderr, e.message());
    }
}

// Opens the register as the window's start-up does; on failure prints the same message and then
// the store's own reason, for the administrator.
bool openRegister(BuyerRegister &buyers, const RegisterLocation &location)
{
    const OpenResult opened = buyers.open(location);
    if (opened)
        return true;
    printLine(stderr, registerConnectionMessage());
    printLine(stderr, opened.reason);
    return false;
}

int runExportCommand(const cli::Options &o, const ProgramSettings &programSettings)
{
    InvoiceHeader header = o.header.trimmed();
    if (o.fromRegister) {
        BuyerRegister buyers;
        if (!openRegister(buyers, chosenRegister(o, programSettings)))
            return 1;
        const QString &name = header.buyerName;
        const BuyerRecord record = buyers.findByName(name);
        // A pick of an unknown name would empty the fields; a script asked for a stored buyer
        // and must hear that there is none rather than write invoices without its details.
        if (record.id.isEmpty()) {
            printLine(stderr, QStringLiteral("购方信息库中没有“%1”").arg(name));
            return 1;
        }
        // A register filled by other programs may hold untrimmed texts.
        header.buyer = record.details.trimmed();
    }

    // The platform takes every line at its own rate; the XML follows the options or the window.
    const TaxMode taxMode = o.format == cli::ExportFormat::Einvoice ? TaxMode::PerLineRates
                                                                    : taxModeOf(o, programSettings);
    SalesList list;
    SilentImportView importView;
    runImport(o.workbook, list, importView, nullptr, taxMode);

    const ProgramFolder root = outputRoot(o, programSettings);
    SystemClock clock;
    ScriptedMessenger messenger(o.automaticMode);
    SilentExportView exportView;
    ExportResult result;
    if (o.format == cli::ExportFormat::Einvoice) {
        einvoice::EinvoiceSettings settings;
        settings.outputRoot = root;
        settings.templatePath = o.templatePath;
        settings.kind = o.invoiceKind;
        result = einvoice::runEinvoiceExport(list, header, settings, clock, messenger, exportView);
    } else {
        ExportSettings settings;
        settings.outputRoot = root;
        settings.indented = o.indented;
        settings.taxMode = taxMode;
        result = runExport(list, header, settings, clock, messenger, exportView);
    }
    if (result.completed) {
        printLine(stdout, messenger.shown.isEmpty() ? QString() : messenger.shown.constLast());
        return 0;
    }
    printLine(stderr, messenger.shown.isEmpty() ? QString() : messenger.shown.constFirst());
    return 1;
}

int runInitDb(const cli::Options &o, const ProgramSettings &settings)
{
    const RegisterLocation location =
        o.dbPath.isEmpty() ? chosenRegister(o, settings) : RegisterLocation::file(o.dbPath);
    if (!location.refusal.isEmpty())
        throw Error(location.refusal);
    if (location.kind == RegisterLocation::Kind::Server) {
        createServerRegister(location.target);
        printLine(stdout, QStringLiteral("已在数据库服务器上新建空的购方信息表 CustomerInfo"));
        return 0;
    }
    // The user's data folder may not be there yet on an installed program's first run.
    if (o.dbPath.isEmpty() && places().perUser)
        QDir().mkpath(QFileInfo(location.target).absolutePath());
    createEmptyRegister(location.target,
                        places().perUser ? RegisterAccess::OwnerOnly : RegisterAccess::Everyone);
    printLine(
        stdout,
        QStringLiteral("已新建空的购方信息库：%1").arg(QDir::toNativeSeparators(location.target)));
    return 0;
}

// Moves one clerk's file register to the office's server: every record, in the order of adding.
int runCopyRegister(const cli::Options &o, const ProgramSettings &settings)
{
    BuyerRegister source;
    if (const OpenResult opened = source.open(o.copyFrom); !opened) {
        printLine(stderr,
                  QStringLiteral("无法打开购方信息库文件：%1（%2）")
                      .arg(QDir::toNativeSeparators(o.copyFrom), opened.reason));
        return 1;
    }
    const QList<BuyerRecord> records = source.records();
    BuyerRegister target;
    if (!openRegister(target, chosenRegister(o, settings)))
        return 1;
    if (!target.appendAllIntoEmpty(records)) {
        printLine(stderr, QStringLiteral("目标购方信息库中已有记录，未作任何改动"));
        return 1;
    }
    printLine(stdout, QStringLiteral("已复制 %1 条购方记录").arg(records.size()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Without this, a reader that closes the pipe early (`kpxml-cli read ... | head`) kills the
    // program in the middle of a write; ignored, the write fails with EPIPE and `read` ends with
    // the exit code of a failed write.
#ifdef SIGPIPE // Windows has no signals for pipes: a write to a closed one just fails
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const cli::Utf8StandardStreams utf8Streams;
    QCoreApplication app(argc, argv);
    keepNewDataPrivate(places());
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    const cli::ParseResult parsed = cli::parseArguments(args);
    if (!parsed.options) {
        printLine(stderr, parsed.error);
        writeTo(stderr, cli::usageText().toUtf8());
        return 2;
    }
    const cli::Options &o = *parsed.options;
    try {
        // Read once; the commands get plain values.
        const ProgramSettings settings = readSettings(places().settings);
        if (o.command != cli::Command::Help && o.command != cli::Command::InitDb)
            makeMissingRegister(o, settings);
        switch (o.command) {
        case cli::Command::Help:
            writeTo(stdout, cli::usageText().toUtf8());
            return 0;
        case cli::Command::Read:
            return runRead(o, settings);
        case cli::Command::Export:
            return runExportCommand(o, settings);
        case cli::Command::InitDb:
            return runInitDb(o, settings);
        case cli::Command::CopyRegister:
            return runCopyRegister(o, settings);
        }
    } catch (const Error &e) {
        printLine(stderr, e.message());
        if (!e.details().isEmpty())
            printLine(stderr, e.details());
        return 1;
    } catch (const std::exception &e) {
        printLine(stderr, QString::fromUtf8(e.what()));
        return 1;
    }
    return 1;
}
