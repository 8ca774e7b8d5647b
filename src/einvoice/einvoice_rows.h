// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sales list as rows of the e-invoice workbook: one basic row per invoice, one line row per
// goods row, every value checked against the template's drop-downs and length limits before
// anything is written.

#include "einvoice/einvoice_export.h"
#include "einvoice/einvoice_workbook.h"
#include "model/error.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kpxml {
struct InvoiceSplit;
struct SalesRow;
} // namespace kpxml

namespace kpxml::einvoice {

struct TemplateColumn;

// The columns of sheet "1-发票基本信息" that kpxml fills.
enum class InvoiceField {
    Serial,
    Kind,
    TaxIncluded,
    BuyerName,
    BuyerTaxNumber,
    BuyerAddress,
    BuyerPhone,
    BuyerBank,
    BuyerAccount,
    Remarks,
    Payee,
    Reviewer,
    Count
};

// The columns of sheet "2-发票明细信息" that kpxml fills.
enum class LineField {
    Serial,
    Name,
    Code,
    Model,
    Unit,
    Quantity,
    Price,
    Amount,
    Rate,
    Discount,
    UsesPolicy,
    PolicyType,
    Count
};

inline constexpr QStringView InvoiceSheetName = u"1-发票基本信息";
inline constexpr QStringView LineSheetName = u"2-发票明细信息";

// The row-3 header of each field's column.
QStringView headerOf(InvoiceField field);
QStringView headerOf(LineField field);

// Where the template keeps each field: its column, or nullptr when the sheet has no such header.
// The template outlives the layout.
struct Layout
{
    std::array<const TemplateColumn *, static_cast<std::size_t>(InvoiceField::Count)> invoice{};
    std::array<const TemplateColumn *, static_cast<std::size_t>(LineField::Count)> line{};
    QString templateName; // the file's name, for the message about a missing header
};
Layout layoutOf(const Template &workbookTemplate);

// The layout of a template that can take everything kpxml fills: every column of both sheets is
// there, and the drop-downs of the columns whose values kpxml makes itself (the serial, the
// invoice kind, 是否含税, 是否使用优惠政策) take those values. Throws kpxml::Error naming the
// template and what it lacks, when it was picked and again when an export loads it.
Layout checkedLayout(const Template &workbookTemplate);
// Template::load and checkedLayout: the template as the picker and the export take it.
Template loadCheckedTemplate(const QString &path);

// A value the workbook cannot take. The text names the row and the column; (row, col) is the
// sales list's cell it is about, -1 when the value comes from the invoice header.
class Refusal : public Error
{
public:
    Refusal(QString message, int row = -1, int col = -1)
        : Error(std::move(message))
        , m_row(row)
        , m_col(col)
    {
    }
    int row() const { return m_row; }
    int col() const { return m_col; }

private:
    int m_row;
    int m_col;
};

// What one export writes, checked; the rows of invoice i are lines[first .. first + count).
struct EinvoiceRows
{
    std::vector<SheetRow> invoices;       // one per invoice, in order
    std::vector<SheetRow> lines;          // one per goods row, in the list's order
    std::vector<int> linesPerInvoice;     // the split's rows per invoice
    std::vector<std::int64_t> totalCents; // each invoice's total with tax, in hundredths
    std::vector<std::int64_t> netCents;   // and without tax: each line's amount at its rate,
                                          // rounded to the cent, summed
};

// The most invoices one export may hold: the serial numbers them with five digits.
inline constexpr int MaxInvoicesPerExport = 99999;
// The characters of a serial (below).
inline constexpr int SerialLength = 20;

// The serial of invoice `number` (from 1): the export's moment to the millisecond as
// "yyMMddHHmmsszzz" and the number in five digits, 20 characters: "26121621053012300001".
// Unique across exports made at different milliseconds, the same on a basic row and its lines.
QString invoiceSerial(const QDateTime &exportTime, int number);

// Why goods row `values` cannot go to the platform as a line of this layout, with the cell it is
// about; nothing when it can. The export refuses a list at its first such row, with the same
// refusal. A layout without a template (templateName empty) leaves out the template's limits and
// drop-downs.
std::optional<Refusal> lineRefusal(const SalesList &list, const SalesRow &values,
                                   const Layout &layout);

// The export's refusal of a special invoice for a buyer without a tax number; nothing otherwise.
std::optional<Refusal> invoiceKindRefusal(const InvoiceHeader &header, InvoiceKind kind);

// What every invoice of an export shares, checked before any of its lines: the template has the
// columns no row goes without, the serials can number `invoiceCount` invoices, and the template
// takes the header's values (the buyer, 备注, 收款人, 复核人: the same on every invoice, so
// refused as invoice 1's). Throws Refusal (row -1) or kpxml::Error for a header the template
// lacks when a value needs its column. buildRows starts with it; the preview asks it too.
void checkInvoices(const InvoiceHeader &header, int invoiceCount, InvoiceKind kind,
                   const Layout &layout);

// Builds and checks every row. Throws Refusal for a value the template or the platform does not
// take, and kpxml::Error for a header the template lacks when a value needs its column.
EinvoiceRows buildRows(const SalesList &list, const InvoiceHeader &header,
                       const InvoiceSplit &split, InvoiceKind kind, const QDateTime &exportTime,
                       const Layout &layout);

} // namespace kpxml::einvoice
