// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/export_command.h"

#include "export/export_checks.h"
#include "export/invoice_xml.h"
#include "export/safe_name.h"
#include "export/split.h"
#include "model/error.h"
#include "model/invoice_header.h"
#include "model/messenger.h"
#include "model/number.h"
#include "model/text_rules.h"

#include <QDir>

namespace kpxml {

namespace {

QString summaryText(const QString &folder, const InvoiceSplit &split, TaxMode mode)
{
    QStringList lines{
        QStringLiteral("导出状态：导出成功！"),
        QStringLiteral("文件存放路径：") + QDir::toNativeSeparators(folder),
        QStringLiteral("文件数量：共计") + QString::number(split.invoiceCount) + u'份',
    };
    if (mode == TaxMode::PerLineRates)
        lines.append(perLineRatesSummaryLine());
    lines.append(QStringLiteral("每份发票总金额如下："));
    for (int i = 1; i <= split.invoiceCount; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const Extended total = invoiceTotalWithoutTax(split.totals[k], mode);
        lines.append(u'第' + QString::number(i) + QStringLiteral("份发票共")
                     + QString::number(split.rowsPerInvoice[k])
                     + QStringLiteral("条数据，总金额(不含税)为：") + format5(total) + u'元');
    }
    lines.append(QStringLiteral("增值税发票清单导入方法请参考本软件的配套教程或使用说明文件。"));
    return joinLines(lines);
}

} // namespace

void showExportFinding(const ExportFinding &finding, Messenger &messenger, ExportView &view)
{
    switch (finding.shown) {
    case ExportFinding::Shown::MessageBox:
        messenger.messageBox(finding.text, finding.title, finding.icon, MessageButtons::Ok);
        break;
    case ExportFinding::Shown::PlainMessage:
        messenger.plainMessage(finding.text);
        break;
    case ExportFinding::Shown::ConversionError:
        throw ConversionError(finding.text);
    }
    if (finding.kind == ExportFinding::Kind::BuyerNameMissing)
        view.markBuyerNameMissing(true);
    if (finding.marksCell) {
        view.pointAtCell(finding.col, finding.row);
        view.showProblem(finding.text);
    }
}

bool confirmExport(Messenger &messenger, ExportView &view)
{
    view.showProblem(QString());
    view.markBuyerNameMissing(false);
    return messenger.ask(Question::ConfirmExport,
                         QStringLiteral("请确认发票基本信息和销货清单是否填写正确？"),
                         QStringLiteral("提示"))
        == Answer::Yes;
}

ExportResult runExport(const SalesList &list, const InvoiceHeader &header,
                       const ExportSettings &settings, const Clock &clock, Messenger &messenger,
                       ExportView &view)
{
    ExportResult result;
    if (!confirmExport(messenger, view))
        return result;

    ExportReview review = reviewExport(list, header, settings.taxMode);
    if (!review.findings.empty()) {
        showExportFinding(review.findings.front(), messenger, view);
        return result;
    }
    const InvoiceSplit split = std::move(*review.split);

    // "No" writes into the batch import folders.
    const ExportMode mode =
        messenger.ask(Question::ExportMode,
                      joinLines({QStringLiteral("请选择开票软件发票数据的导入方式："),
                                 QStringLiteral("手工导入请选择“是”，自动批量导入请选择“否”")}),
                      QStringLiteral("数据保存路径选择"))
            == Answer::Yes
        ? ExportMode::Manual
        : ExportMode::BatchImport;

    // The buyer name becomes a folder (manual mode) and part of every file name; a name that
    // cannot be one is refused before any folder is made.
    const QString buyerFolder = safeNameComponent(header.buyerName);
    // The folder the invoice files go to; in manual mode their day folder is made beneath it.
    QString folder = settings.outputRoot.filePath(QString(u"开票软件手工导入数据/" + buyerFolder));
    if (mode == ExportMode::BatchImport) {
        // The batch import's own folder; the invoice files go into its DataIN.
        const QString batchFolder = settings.outputRoot.filePath(u"开票软件自动导入数据/");
        folder = batchFolder + QStringLiteral("DataIN");
        // The client's batch import expects these beside DataIN; whether they could be made
        // does not matter to the export.
        QDir().mkpath(batchFolder + QStringLiteral("DataOut"));
        QDir().mkpath(batchFolder + QStringLiteral("BakUp"));
    }
    result.folder = folder;

    InvoicePage page;
    page.count = split.invoiceCount;
    page.firstRow = 1;
    for (int i = 1; i <= split.invoiceCount; ++i) {
        page.number = i;
        page.rowCount = split.rowsPerInvoice[static_cast<std::size_t>(i - 1)];
        result.files.append(writeInvoiceFile(list, header, page, folder, mode, settings.indented,
                                             clock, settings.taxMode));
        page.firstRow += page.rowCount;
    }

    messenger.messageBox(summaryText(folder, split, settings.taxMode), QStringLiteral("导出提示"),
                         MessageIcon::None, MessageButtons::Ok);
    result.completed = true;
    return result;
}

} // namespace kpxml
