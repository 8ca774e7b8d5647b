// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/einvoice_export.h"

#include "einvoice/company_name.h"
#include "einvoice/einvoice_files.h"
#include "einvoice/einvoice_rows.h"
#include "einvoice/einvoice_template.h"
#include "einvoice/einvoice_workbook.h"
#include "export/export_checks.h"
#include "model/clock.h"
#include "model/decimal_text.h"
#include "model/error.h"
#include "model/invoice_header.h"
#include "model/messenger.h"
#include "model/text_rules.h"

#include <QDir>
#include <QFileInfo>

#include <iterator>

namespace kpxml::einvoice {

namespace {

// Runs the export in stages: confirmation, review, building and sharing out the rows, one possible
// question, then writing. The stages before writing leave the disk unchanged. Refusals there are
// shown in a box and end with a result not marked completed, whereas failures of the folder or the
// files are thrown to the caller. The rows are built once for all invoices, and each file then
// takes its own slice of them.
void refuse(const QString &text, Messenger &messenger)
{
    messenger.messageBox(text, einvoiceRefusalTitle(), MessageIcon::Warning, MessageButtons::Ok);
}

// Called after the files are written, when the invoices and lines have been moved out of the rows;
// it may therefore use only the figures kept per invoice.
QString summaryText(const QString &folder, const EinvoiceRows &rows, InvoiceKind kind,
                    const QStringList &files)
{
    QStringList lines{
        QStringLiteral("导出状态：导出成功！"),
        QStringLiteral("文件存放路径：") + QDir::toNativeSeparators(folder),
        QStringLiteral("文件数量：共计") + QString::number(files.size()) + u'个',
        QStringLiteral("发票数量：共计") + QString::number(rows.linesPerInvoice.size())
            + QStringLiteral("份（") + invoiceKindText(kind) + QStringLiteral("）"),
        QStringLiteral("每份发票总金额如下："),
    };
    // The three lists run in parallel, one entry for each invoice in order; the text counts from
    // 1.
    for (std::size_t i = 0; i < rows.linesPerInvoice.size(); ++i)
        lines.append(u'第' + QString::number(i + 1) + QStringLiteral("份发票共")
                     + QString::number(rows.linesPerInvoice[i])
                     + QStringLiteral("条数据，总金额(含税)为：") + centsText(rows.totalCents[i])
                     + QStringLiteral("元，总金额(不含税)为：") + centsText(rows.netCents[i])
                     + u'元');
    lines.append(QStringLiteral("已写入的文件："));
    for (const QString &file : files)
        lines.append(QDir::toNativeSeparators(file));
    lines.append(QStringLiteral("请登录电子发票服务平台，在“批量开具”中上传以上文件。"));
    return joinLines(lines);
}

QString companyWithoutTaxNumberQuestion(const QString &buyerName)
{
    return QStringLiteral("购方“%1”像是企业或单位，但没有填写购方税号。购买方为企业时平台要求填写"
                          "纳税人识别号，仍然导出吗？")
        .arg(buyerName);
}

// The rows of one file, moved out of the export's rows (each row goes to exactly one file).
FilledRows takeShare(EinvoiceRows &rows, const FileShare &share)
{
    // The moved-from elements stay in the vectors, so the positions in later shares still hold. A
    // share can be taken only once, as its rows are left without dependable contents.
    FilledRows filled;
    const auto invoices = rows.invoices.begin() + share.firstInvoice;
    filled.invoices.assign(std::make_move_iterator(invoices),
                           std::make_move_iterator(invoices + share.invoiceCount));
    const auto lines = rows.lines.begin() + share.firstLine;
    filled.lines.assign(std::make_move_iterator(lines),
                        std::make_move_iterator(lines + share.lineCount));
    return filled;
}

} // namespace

// The reference stays valid after the call because the string is static.
const QString &einvoiceRefusalTitle()
{
    static const QString title = QStringLiteral("数电发票导出失败");
    return title;
}

QString invoiceKindText(InvoiceKind kind)
{
    // The ordinary kind leaves the switch for the final return, which also answers for a value
    // outside the enumeration.
    switch (kind) {
    case InvoiceKind::Ordinary:
        break;
    case InvoiceKind::Special:
        return QStringLiteral("增值税专用发票");
    }
    return QStringLiteral("普通发票");
}

std::optional<InvoiceKind> parseInvoiceKind(QStringView text)
{
    const QStringView t = text.trimmed();
    // Compares with the very texts that invoiceKindText writes, so reading and writing cannot
    // drift apart.
    for (const InvoiceKind kind : {InvoiceKind::Ordinary, InvoiceKind::Special})
        if (t == invoiceKindText(kind))
            return kind;
    return std::nullopt;
}

QStringList invoiceKindTexts()
{
    return {invoiceKindText(InvoiceKind::Ordinary), invoiceKindText(InvoiceKind::Special)};
}

ExportResult runEinvoiceExport(const SalesList &list, const InvoiceHeader &header,
                               const EinvoiceSettings &settings, const Clock &clock,
                               Messenger &messenger, ExportView &view)
{
    ExportResult result;
    // Declining is no error: this return, like the other early ones, comes before completed is
    // set.
    if (!confirmExport(messenger, view))
        return result;

    // The platform takes every line at its own rate, whatever the window's rate mode says.
    ExportReview review = reviewExport(list, header, TaxMode::PerLineRates);
    // Only the first finding is shown, and the clerk exports again after mending it. The split is
    // dereferenced further down only when there are no findings.
    if (!review.findings.empty()) {
        showExportFinding(review.findings.front(), messenger, view);
        return result;
    }
    // Needs only the header and the chosen kind, so it comes before the template is read.
    if (const std::optional<Refusal> refusal = invoiceKindRefusal(header, settings.kind)) {
        refuse(refusal->message(), messenger);
        return result;
    }
    if (trimmedView(settings.templatePath).isEmpty()) {
        refuse(QStringLiteral("请先选择从电子发票服务平台下载的批量开具模板"), messenger);
        return result;
    }

    // Every value is checked and every file laid out before the first file is written.
    const QDateTime exportTime = clock.now();
    // Declared outside the try block because the writing loop needs all three.
    std::optional<Template> workbookTemplate;
    EinvoiceRows rows;
    std::vector<FileShare> shares;
    try {
        workbookTemplate = Template::load(settings.templatePath);
        rows = buildRows(list, header, *review.split, settings.kind, exportTime,
                         checkedLayout(*workbookTemplate));
        // Needs the line counts from buildRows, and stays inside the try block because an invoice
        // too long for one file is also a Refusal.
        shares = shareIntoFiles(rows.linesPerInvoice);
    } catch (const Refusal &refusal) {
        refuse(refusal.message(), messenger);
        // A negative row means that the refusal concerns no cell, so the box alone is shown;
        // otherwise the view also points at the cell.
        if (refusal.row() >= 0) {
            view.pointAtCell(refusal.col(), refusal.row());
            view.showProblem(refusal.message());
        }
        return result;
    } catch (const ConversionError &) {
        // Passed on to the caller instead of being shown as a refusal. Handlers are tried in
        // order, so this one has to stay ahead of the one for Error.
        throw;
    } catch (const Error &error) { // the template
        refuse(error.message(), messenger);
        return result;
    }

    // Asked once everything else has passed, so that an answer is never given for nothing.
    if (settings.kind == InvoiceKind::Ordinary && header.buyer.taxNumber.isEmpty()
        && readsAsCompany(header.buyerName)
        && messenger.ask(Question::ExportWithoutTaxNumber,
                         companyWithoutTaxNumberQuestion(header.buyerName),
                         QStringLiteral("数电批量开票"))
            != Answer::Yes)
        return result;

    // The questions and refusals end here; from now on a failure is thrown.
    const QString folder = settings.outputRoot.filePath(u"数电批量开票文件");
    result.folder = folder;
    QStringList paths;
    const QString &buyer = header.buyerName;
    const int fileCount = static_cast<int>(shares.size());
    // All paths are fixed before writing, with the one exportTime in each name, so the files of an
    // export belong together visibly.
    for (int i = 0; i < fileCount; ++i)
        paths.append(QDir::toNativeSeparators(
            QDir(folder).filePath(workbookFileName(buyer, exportTime, i + 1, fileCount))));
    // Checked for the whole set first: if the third path is taken, the first two files are not
    // written either.
    for (const QString &path : paths)
        if (QFileInfo::exists(path))
            throw Error(QStringLiteral("文件已存在，未写入任何文件：%1")
                            .arg(QDir::toNativeSeparators(path)));
    // mkpath also succeeds when the folder is already there; an export without files creates none.
    if (!shares.empty() && !QDir().mkpath(folder))
        throw Error(QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(folder)));

    for (int i = 0; i < fileCount; ++i) {
        try {
            writeFilledWorkbook(*workbookTemplate,
                                takeShare(rows, shares[static_cast<std::size_t>(i)]), paths[i]);
        } catch (const Error &error) {
            // With nothing written yet the error goes on as it is. Later, the files before it
            // remain on disk, so the message lists them: if the third of three fails, it names
            // two.
            if (result.files.isEmpty())
                throw;
            QStringList lines{error.message(),
                              QStringLiteral("已写入以下%1个文件，其后的文件没有写入：")
                                  .arg(result.files.size())};
            for (const QString &written : result.files)
                lines.append(QDir::toNativeSeparators(written));
            throw Error(joinLines(lines));
        }
        // Added only after the write has returned, so the list holds finished files alone, as the
        // handler above and the summary expect.
        result.files.append(paths[i]);
    }

    messenger.messageBox(summaryText(folder, rows, settings.kind, result.files),
                         QStringLiteral("导出提示"), MessageIcon::None, MessageButtons::Ok);
    result.completed = true;
    return result;
}

} // namespace kpxml::einvoice
