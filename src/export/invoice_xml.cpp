// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/invoice_xml.h"

#include "export/atomic_file.h"
#include "export/cell_messages.h"
#include "export/gbk_xml_writer.h"
#include "export/safe_name.h"
#include "export/system_reason.h"
#include "model/clock.h"
#include "model/error.h"
#include "model/invoice_header.h"
#include "model/sales_list.h"
#include "model/text_rules.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace kpxml {

namespace {

QString twoDigits(int n)
{
    // Pads with a zero on the left to width 2, so 7 gives "07"; a number of three or more digits
    // is not cut.
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

} // namespace

// Builds the whole document in memory, and the order of the calls is the order of the elements in
// the file. Each open needs its close with the same name in reverse order, because the writer
// takes the name from the caller and only tracks the nesting depth. An exception on the way
// discards everything written so far.
QByteArray invoiceDocument(const SalesList &list, const InvoiceHeader &header,
                           const InvoicePage &page, bool indented, TaxMode taxMode)
{
    const QString sep = decimalSeparator();
    GbkXmlWriter w(indented);
    w.openRoot("Kp");
    w.textElement("Version", u"2.0");
    w.open("Fpxx");
    w.textElement("Zsl", u"1");
    w.open("Fpsj");
    w.open("Fp");
    w.textElement("Djh", QString::number(page.number));
    w.textElement("Gfmc", header.buyerName);
    w.textElement("Gfsh", header.buyer.taxNumber);
    w.textElement("Gfyhzh", header.buyer.bankAccount);
    w.textElement("Gfdzdh", header.buyer.addressPhone);
    w.textElement("Bz", header.remarks);
    w.textElement("Fhr", header.buyer.reviewer);
    w.textElement("Skr", header.buyer.payee);
    w.textElement("Spbmbbh", header.codeVersion);
    w.textElement("Hsbz", QString::number(header.taxFlag));
    w.open("Spxx");

    const auto cell = [&](int col, int row) { return trimmedView(list.cellView(col, row)); };
    const LargeVector<SalesRow> &rows = list.itemRows();
    // Amounts without tax: the parsed extended value divided by 1.17 or by 1 + the row's rate,
    // only the quotient rounded.
    std::optional<TaxRate> rate;
    // Reads `rate` by reference, so the row loop must set it before the first call for a row.
    // While it is empty the divisor is 1.17 (117 gives 100); with a rate of 13% it is 1.13 (113
    // gives 100). A cell without a parsed value stops the document with the message for that cell.
    const auto withoutTaxText = [&](const Figure &figure, int col, int row) {
        if (!figure.hasValue())
            throw ConversionError(notANumberMessage(col, row, cell(col, row)));
        const double value = static_cast<double>(rate ? withoutTaxAt(figure.value(), *rate)
                                                      : withoutTax(figure.value()));
        return formatFixed(value, 15, sep);
    };
    for (int i = 0; i < page.rowCount; ++i) {
        const int row = page.firstRow + i;
        // A page past the list's end reads empty cells, which the writer refuses as it always has.
        static const SalesRow pastTheEnd;
        // Item rows count from 1 and the vector from 0, so row 35 is rows[34]. Testing row >= 1
        // first keeps a zero or negative row from turning into a huge unsigned index.
        const SalesRow &values = row >= 1 && static_cast<std::size_t>(row) <= rows.size()
            ? rows[static_cast<std::size_t>(row - 1)]
            : pastTheEnd;
        // Under the factor `rate` stays empty for the whole document, which selects both the
        // divisor and the form of Slv below.
        if (taxMode == TaxMode::PerLineRates) {
            rate = values.rate.rate;
            if (!rate)
                throw Error(
                    QStringLiteral("第%1行的税率“%2”不是有效的增值税税率")
                        .arg(QString::number(row), shownCellText(cell(Column::TaxRate, row))));
        }
        w.open("Sph");
        // Numbering restarts in every invoice: with firstRow 35, sheet row 35 gets 1 and row 36
        // gets 2.
        w.textElement("Xh", QString::number(i + 1));
        w.textElement("Spmc", cell(Column::Name, row));
        w.textElement("Ggxh", cell(Column::Model, row));
        w.textElement("Jldw", cell(Column::Unit, row));
        // The client wants a 19-character classification code; shorter ones get zeros after.
        w.textElement("Spbm", paddedCommodityCode(cell(Column::Code, row)));
        w.textElement("Qyspbm", cell(Column::OwnCode, row));
        w.textElement("Syyhzcbz", cell(Column::PolicyFlag, row));
        w.textElement("Lslbz", cell(Column::ZeroRateFlag, row));
        w.textElement("Yhzcsm", cell(Column::PolicyText, row));
        // The price is converted before the amount, so a row in which neither parses is reported
        // for its price.
        w.textElement("Dj", withoutTaxText(values.price, Column::Price, row));
        w.textElement("Sl", cell(Column::Quantity, row));
        w.textElement("Je", withoutTaxText(values.amount, Column::Amount, row));
        if (rate)
            w.textElement(
                "Slv", slvText(*rate)); // the fraction the client reads, whatever the sheet's form
        else
            w.textElement("Slv", cell(Column::TaxRate, row));
        w.textElement("Kce", cell(Column::Discount, row));
        w.close("Sph");
    }
    w.close("Spxx");
    w.close("Fp");
    w.close("Fpsj");
    w.close("Fpxx");
    w.closeRoot("Kp");
    // A failed write only sets a flag in the writer; finish() is where it becomes an exception, so
    // no damaged document is returned.
    return w.finish();
}

// For month 3, day 5, 9:07, invoice 2 of 3, the part after the year reads "03050907第2页共3页.xml".
// Within one export the invoice number keeps the names apart.
QString invoiceFileName(QStringView trimmedBuyer, const QDateTime &at, const InvoicePage &page)
{
    const QDate d = at.date();
    const QTime t = at.time();
    return safeNameComponent(trimmedBuyer) + u'-'
        + QString::number(d.year()).rightJustified(4, u'0') + twoDigits(d.month())
        + twoDigits(d.day()) + twoDigits(t.hour()) + twoDigits(t.minute()) + u'第'
        + QString::number(page.number) + u"页共" + QString::number(page.count) + u"页.xml";
}

QString dayFolderName(const QDateTime &at)
{
    const QDate d = at.date();
    return QString::number(d.year()).rightJustified(4, u'0') + u'年' + twoDigits(d.month()) + u'月'
        + twoDigits(d.day()) + u'日';
}

QString writeInvoiceFile(const SalesList &list, const InvoiceHeader &header,
                         const InvoicePage &page, const QString &baseFolder, ExportMode mode,
                         bool indented, const Clock &clock, TaxMode taxMode)
{
    // The document and the file name come before any folder is made, so a cell that does not parse
    // or a refused buyer name leaves nothing on disk.
    const QByteArray bytes = invoiceDocument(list, header, page, indented, taxMode);
    const QString fileName = invoiceFileName(header.buyerName, clock.now(), page);

    // The base folder alone first, then the whole chain; only the save's outcome counts.
    QDir().mkdir(baseFolder);
    QString folder = baseFolder;
    if (mode == ExportMode::Manual)
        folder += u'/' + dayFolderName(clock.now());
    // Creates missing parents too and succeeds when the folder already exists; its result is
    // ignored because the isDir() test below decides.
    QDir().mkpath(folder);

    const QString path = folder + u'/' + fileName;
    // Also catches a plain file that already has the folder's name.
    if (!QFileInfo(folder).isDir()) {
        // Qt does not say why; trying once more through the standard library does.
        std::error_code why;
        // The overload with an error code reports a failure in `why` instead of throwing. The
        // export stops here even if this attempt succeeds; `why` only adds the reason to the
        // message.
        std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), why);
        QString message =
            QStringLiteral("无法保存文件“%1”：无法创建文件夹“%2”")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder));
        if (why)
            message += QStringLiteral("（%1）").arg(systemReason(why));
        throw Error(message);
    }
    writeFileAtomically(path, bytes);
    // The path as the clerk sees it, like the folder of the export's summary.
    return QDir::toNativeSeparators(path);
}

} // namespace kpxml
