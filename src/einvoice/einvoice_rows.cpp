// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "einvoice/einvoice_rows.h"

#include "einvoice/buyer_fields.h"
#include "einvoice/einvoice_template.h"
#include "export/cell_messages.h"
#include "export/split.h"
#include "model/decimal_text.h"
#include "model/invoice_header.h"
#include "model/sales_columns.h"
#include "model/sales_list.h"
#include "model/tax_rate.h"
#include "model/text_rules.h"

#include <QDir>
#include <QFileInfo>

namespace kpxml::einvoice {

namespace {

// The slots follow the order of InvoiceField: layoutOf looks up header i for slot i, and
// putInvoiceRow pairs the same slots again. A new field needs its header at the same position, or
// values land under another column's header.
constexpr std::array<QStringView, static_cast<std::size_t>(InvoiceField::Count)> InvoiceHeaders{
    u"发票流水号",         u"发票类型",   u"是否含税",   u"购买方名称",
    u"购买方纳税人识别号", u"购买方地址", u"购买方电话", u"购买方开户银行",
    u"购买方银行账号",     u"备注",       u"收款人",     u"复核人",
};

// Same order as LineField, and LineSourceColumn below has to keep step with it: LineMaker uses one
// index for the template column, the header and the list column that a refusal marks.
constexpr std::array<QStringView, static_cast<std::size_t>(LineField::Count)> LineHeaders{
    u"发票流水号",
    u"项目名称",
    u"商品和服务税收编码",
    u"规格型号",
    u"单位",
    u"数量",
    u"单价",
    u"金额",
    u"税率",
    u"折扣金额",
    u"是否使用优惠政策",
    u"优惠政策类型",
};

// The list's column each line field comes from, to name the cell of a refused value.
constexpr std::array<int, static_cast<std::size_t>(LineField::Count)> LineSourceColumn{
    -1,
    Column::Name,
    Column::Code,
    Column::Model,
    Column::Unit,
    Column::Quantity,
    Column::Price,
    Column::Amount,
    Column::TaxRate,
    Column::Discount,
    Column::PolicyFlag,
    Column::PolicyText,
};

// The fields without which the platform takes no row: their columns must be in the template.
constexpr std::array RequiredInvoiceFields{InvoiceField::Serial, InvoiceField::Kind,
                                           InvoiceField::TaxIncluded, InvoiceField::BuyerName};
// checkInvoices looks for these before any line is made. Another missing column matters there only
// once a row has a value for it, which RowWriter::put then reports.
constexpr std::array RequiredLineFields{LineField::Serial, LineField::Name, LineField::Code,
                                        LineField::Amount, LineField::Rate};

// The number of characters the platform counts: a character outside the BMP is one.
qsizetype characterCount(const QString &text)
{
    // size() counts UTF-16 units, and a character outside the BMP takes two, one of them a low
    // surrogate. Taking off the low surrogates leaves the characters: "a" plus one such character
    // has size 3 and count 2.
    qsizetype n = text.size();
    for (const QChar c : text)
        if (c.isLowSurrogate())
            --n;
    return n;
}

// True for the codes below 0x20, so also tab and line feed, and for DEL (0x7F). The range 0x80 to
// 0x9F passes.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// The three texts go in through a single arg call, so a "%1" inside a template's file name stays
// as it is and is not filled in by the next text.
QString missingHeaderMessage(const Layout &layout, QStringView sheet, QStringView header)
{
    return QStringLiteral("数电发票模板“%1”的工作表“%2”中没有“%3”列，请从电子发票服务平台重新下载"
                          "批量开具模板后再导出")
        .arg(layout.templateName, sheet.toString(), header.toString());
}

// Puts checked values into a row of one sheet.
class RowWriter
{
public:
    RowWriter(const Layout &layout, QStringView sheet)
        : m_layout(layout)
        , m_sheet(sheet)
    {
    }

    // `where` is how a message names the row: "第12行" or "第3份发票".
    void put(SheetRow &row, const TemplateColumn *column, QStringView header, QString value,
             const QString &where, int listRow, int listCol) const
    {
        // An empty value leaves the cell blank and passes even when the template lacks the column,
        // so optional fields need no test at the caller.
        if (value.isEmpty())
            return;
        if (!column) {
            // Without a template (a preview before one is chosen) the values are checked for
            // what the platform itself takes, the template's limits and lists aside.
            if (m_layout.templateName.isEmpty())
                return;
            // An Error and not a Refusal, because no cell of the list is at fault. lineRefusal
            // catches Refusal alone, so this one goes past it to its caller.
            throw Error(missingHeaderMessage(m_layout, m_sheet, header));
        }
        if (hasControlCharacter(value))
            throw Refusal(QStringLiteral("%1的“%2”含有换行符或其他控制字符，数电发票模板不接受，"
                                         "请修改后再导出")
                              .arg(where, column->header),
                          listRow, listCol);
        // The count in UTF-16 units is at least the count of characters, so the exact count is
        // needed only when size() is over the limit. With a limit of 20, a text of 21 units
        // holding one surrogate pair has 20 characters and passes.
        if (column->maxLength && value.size() > *column->maxLength) {
            const qsizetype count = characterCount(value);
            if (count > *column->maxLength)
                throw Refusal(QStringLiteral("%1的“%2”有%3个字符，超过数电发票模板允许的%4个"
                                             "字符（不会截断），请修改后再导出")
                                  .arg(where, column->header, QString::number(count),
                                       QString::number(*column->maxLength)),
                              listRow, listCol);
        }
        // An empty list means a column without a drop-down, which takes free text. Otherwise the
        // value must equal one of the entries exactly.
        if (!column->allowedValues.isEmpty() && !column->allowedValues.contains(value))
            throw Refusal(QStringLiteral("%1的“%2”为“%3”，不是数电发票模板中该列可选的值（%4），"
                                         "请修改后再导出")
                              .arg(where, column->header, shownCellText(value),
                                   column->allowedValues.join(u'、')),
                          listRow, listCol);
        // The row grows as far as the column needs, so fields may be put in any order and skipped
        // ones stay empty cells. Index 4 put into an empty row makes it 5 cells long.
        const auto index = static_cast<std::size_t>(column->index);
        if (row.size() <= index)
            row.resize(index + 1);
        row[index] = std::move(value);
    }

private:
    // Held by reference: the Layout has to outlive the writer, and LineMaker passes that condition
    // on to whoever creates one.
    const Layout &m_layout;
    QStringView m_sheet;
};

// Any serial of the export's form, for a check before the export has its moment: the checks see
// only its length.
const QString &placeholderSerial()
{
    // Built once and shared, since lineRefusal needs it again for each row it checks.
    static const QString serial(SerialLength, u'0');
    return serial;
}

QString rowName(int row)
{
    return u'第' + QString::number(row) + u'行';
}

// The values of one goods row, checked, from the row's record and its texts.
class LineReader
{
public:
    explicit LineReader(const SalesList &list)
        : m_list(list)
    {
    }

    // A view into the list's own text, not a copy, so it must not be kept past a change of the
    // list; what goes into the sheet is copied with toString(). Because of the trimming, a cell of
    // blanks counts as empty in the checks below.
    QStringView cell(int col, int row) const { return trimmedView(m_list.cellView(col, row)); }

    QString name(int row) const
    {
        const QStringView text = cell(Column::Name, row);
        if (text.isEmpty())
            throw Refusal(rowName(row)
                              + QStringLiteral("没有填写名称，数电发票的“项目名称”不能为空"),
                          row, Column::Name);
        return text.toString();
    }

    // Whether the code is missing comes from the parsed record, while the text that is padded
    // comes from the cell; both belong to values.row.
    QString code(const SalesRow &values) const
    {
        const int row = values.row;
        if (values.codeEmpty)
            throw Refusal(rowName(row)
                              + QStringLiteral("没有填写商品编码，数电发票的“商品和服务税收编码”"
                                               "不能为空"),
                          row, Column::Code);
        return paddedCommodityCode(cell(Column::Code, row));
    }

    // `figure` and `col` must name the same cell: the digits are taken from that cell's text, and
    // the refusal quotes and marks it.
    DecimalDigits number(const Figure &figure, int col, int row) const
    {
        const QStringView text = cell(col, row);
        std::optional<DecimalDigits> d = figure.digits(text);
        if (!d)
            throw Refusal(notANumberMessage(col, row, text), row, col);
        return std::move(*d);
    }

    // Quantity and unit price: as the sheet holds them, at most 13 places.
    QString figure(const Figure &figure, int col, int row) const
    {
        // Quantity and unit price may be left out. The empty text makes RowWriter::put skip the
        // cell and make skip the comparison with the amount.
        if (figure.isEmpty())
            return QString();
        // A figure that does not fit in 13 places is refused, not rounded, so the invoice does not
        // differ silently from the sales list.
        std::optional<QString> text = withAtMostDecimals(number(figure, col, row), 13);
        if (!text)
            throw Refusal(
                rowName(row)
                    + QStringLiteral("的%1“%2”超过13位小数，数电发票最多允许13位小数，"
                                     "请在销货清单中修正后再导出")
                          .arg(SalesColumns[static_cast<std::size_t>(col)].formatName.toString(),
                               shownCellText(cell(col, row))),
                row, col);
        return std::move(*text);
    }

    TaxRate rate(const SalesRow &values) const
    {
        // A rate that could not be read and one the platform does not take get the same message,
        // which quotes the cell and lists the rates that would do.
        const std::optional<TaxRate> rate = values.rate.rate;
        if (!rate || !isTakenBy(*rate, RateTaker::EinvoicePlatform))
            throw Refusal(rowName(values.row)
                              + QStringLiteral("的税率“%1”不是数电发票可用的税率，可用的税率：")
                                    .arg(shownCellText(cell(Column::TaxRate, values.row)))
                              + acceptedTaxRatesText(RateTaker::EinvoicePlatform),
                          values.row, Column::TaxRate);
        return *rate;
    }

    QString twoPlaces(const DecimalDigits &d, int col, int row) const
    {
        // Serves the amount and the discount alike; `col` decides which column the message names.
        // As with figure(), a value that does not fit is refused and not rounded.
        std::optional<QString> text = withTwoDecimals(d);
        if (!text)
            throw Refusal(
                rowName(row)
                    + QStringLiteral("的%1“%2”有两位以上的小数，数电发票只接受两位小数，"
                                     "请在销货清单中修正后再导出")
                          .arg(SalesColumns[static_cast<std::size_t>(col)].formatName.toString(),
                               shownCellText(cell(col, row))),
                row, col);
        return std::move(*text);
    }

    // The discount: empty, or from 0 up to the line's amount.
    QString discount(const SalesRow &values, std::int64_t amountCents) const
    {
        const int row = values.row;
        if (values.discount.isEmpty())
            return QString();
        // The text for the sheet and the cents for the range check come from the same digits, so
        // what is checked is what is written. On an amount of 100.00 (10000 cents) a discount of
        // 100.00 passes and 100.01 is refused; a value without a result in cents is refused too.
        const DecimalDigits d = number(values.discount, Column::Discount, row);
        QString text = twoPlaces(d, Column::Discount, row);
        const std::optional<std::int64_t> value = cents(d);
        if (!value || *value < 0 || *value > amountCents)
            throw Refusal(rowName(row)
                              + QStringLiteral("的折扣额“%1”不在0到该行金额之间，请修改后再导出")
                                    .arg(shownCellText(cell(Column::Discount, row))),
                          row, Column::Discount);
        // No discount is no discount line: the platform would add one for "0.00".
        return *value == 0 ? QString() : text;
    }

    static bool usesPolicy(const SalesRow &values)
    {
        // An empty flag and a number other than 1 both mean no policy.
        return !values.policyFlag.empty && values.policyFlag.value == 1;
    }

    QString policyType(int row) const
    {
        // Asked only for rows whose flag is 1. Without the flag, a text in this column is neither
        // required nor exported.
        const QStringView text = cell(Column::PolicyText, row);
        if (text.isEmpty())
            throw Refusal(rowName(row)
                              + QStringLiteral("的是否优惠政策标志为1，但没有填写优惠政策说明，"
                                               "数电发票需要“优惠政策类型”"),
                          row, Column::PolicyText);
        return text.toString();
    }

private:
    const SalesList &m_list;
};

// Exact decimal arithmetic for the unit-price check: a figure holds up to 16 characters with 13
// places, so the product of two needs more digits than any machine integer has, and a binary
// product would put 0.01 on one side of the line or the other by chance.
// A magnitude as decimal digits, least significant first, without leading zeros.
using DecimalMagnitude = std::vector<int>;

// The value is digits / 10^places, with the sign kept apart. Zero has no digits at all, whatever
// its places.
struct ScaledDecimal
{
    // May be set on a zero, as for "-0": decimalText then leaves the sign out, and |P − A| comes
    // to the same whether zero is added or subtracted.
    bool negative = false;
    DecimalMagnitude digits;
    int places = 0;
};

// Keeps the form that compare relies on, where more digits means a larger number. With a leading
// zero left in, 01 would rank above 9.
void trim(DecimalMagnitude &d)
{
    while (!d.empty() && d.back() == 0)
        d.pop_back();
}

// "-12.50" is {true, 1250, 2}; the texts are the sheet's own figures ("-"?digits("."digits)?).
ScaledDecimal scaledOf(QStringView text)
{
    ScaledDecimal out;
    if (text.startsWith(u'-')) {
        out.negative = true;
        text = text.sliced(1);
    }
    // Counted after the sign is gone: "12.50" has 5 characters with the point at 2, which gives 2
    // places.
    const qsizetype dot = text.indexOf(u'.');
    out.places = dot < 0 ? 0 : static_cast<int>(text.size() - dot - 1);
    // Read from the right, so "12.50" is stored as 0, 5, 2, 1. The text must hold plain digits:
    // digitValue() gives -1 for other characters, and that would enter the sum as a digit.
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (text[i] != u'.')
            out.digits.push_back(text[i].digitValue());
    trim(out.digits);
    return out;
}

// Long multiplication as on paper. For 12 × 34 the first pass (2 × 34) leaves 8, 6 and the second
// (1 × 34, one place up) makes it 8, 0, 4, which is 408.
DecimalMagnitude times(const DecimalMagnitude &a, const DecimalMagnitude &b)
{
    if (a.empty() || b.empty())
        return {};
    // A product has at most as many digits as both factors together, so the carry below cannot run
    // past the end.
    DecimalMagnitude out(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        int carry = 0;
        // Goes on past the last digit of b while a carry is left. A sum is at most 9 + 9 + 81 =
        // 99, so the carry stays a single digit.
        for (std::size_t j = 0; j < b.size() || carry; ++j) {
            const int sum = out[i + j] + carry + (j < b.size() ? a[i] * b[j] : 0);
            out[i + j] = sum % 10;
            carry = sum / 10;
        }
    }
    trim(out);
    return out;
}

// Multiplies by 10^places by adding zeros at the low end: 25 shifted by 2 is 2500. Zero is left
// empty, since zeros added to it would be leading zeros and mislead compare.
DecimalMagnitude shifted(DecimalMagnitude d, int places)
{
    if (!d.empty())
        d.insert(d.begin(), static_cast<std::size_t>(places), 0);
    return d;
}

// Gives -1, 0 or 1. Both numbers must be trimmed, because the lengths are compared first and the
// digits, from the highest down, only when the lengths agree.
int compare(const DecimalMagnitude &a, const DecimalMagnitude &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// a + b, or a - b for a >= b.
DecimalMagnitude combined(const DecimalMagnitude &a, const DecimalMagnitude &b, bool subtract)
{
    // One digit more than the longer number, for a carry such as 99 + 1; trim drops it when it is
    // not used.
    DecimalMagnitude out(std::max(a.size(), b.size()) + 1, 0);
    int carry = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // In a subtraction the carry is a borrow of -1. For 100 − 1 the steps give 9, 9, 0, which
        // trims to 99. With a < b the last borrow would fall off the end and the result would be
        // wrong, so the caller puts the larger number first.
        int v = (i < a.size() ? a[i] : 0) + carry;
        const int other = i < b.size() ? b[i] : 0;
        v += subtract ? -other : other;
        carry = v < 0 ? -1 : v / 10;
        out[i] = v < 0 ? v + 10 : v % 10;
    }
    trim(out);
    return out;
}

QString decimalText(const ScaledDecimal &n)
{
    QString digits;
    for (std::size_t i = n.digits.size(); i-- > 0;)
        digits += QChar(u'0' + n.digits[i]);
    // Pads with zeros until one digit stands before the point: digits "5" with 3 places become
    // "0005" and so "0.005". Zero, which has no digits, becomes "0" the same way.
    if (digits.size() <= n.places)
        digits = QString(n.places - digits.size() + 1, u'0') + digits;
    QString out = digits.first(digits.size() - n.places);
    QString fraction = digits.last(n.places);
    // The product has the places of both factors, so trailing zeros are cut for the message:
    // 99.990 is shown as 99.99, and 100.00 as 100.
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        out += u'.' + fraction;
    return n.negative && !n.digits.empty() ? u'-' + out : out;
}

// Whether 单价 × 数量 differs from 金额 by more than 0.01; `product` gets the product's text.
bool differsByMoreThanACent(const QString &price, const QString &quantity, const QString &amount,
                            QString &product)
{
    // The three texts must already have passed the reader's checks. For 33.3 × 3 against 100.00
    // the product is 999 with 1 place; at 2 places that is 9990 against 10000, a difference of 10
    // where a cent is 1, so the result is true.
    const ScaledDecimal p = scaledOf(price);
    const ScaledDecimal q = scaledOf(quantity);
    ScaledDecimal exact{p.negative != q.negative, times(p.digits, q.digits), p.places + q.places};
    product = decimalText(exact);
    ScaledDecimal a = scaledOf(amount);
    // Both numbers are brought to the larger count of places, so that their digits can be compared
    // directly.
    const int places = std::max(exact.places, a.places);
    exact.digits = shifted(exact.digits, places - exact.places);
    a.digits = shifted(a.digits, places - a.places);
    // |P − A|: the magnitudes' difference when the signs agree, their sum when they do not.
    DecimalMagnitude difference;
    // combined can subtract only the smaller from the larger, hence the comparison when the signs
    // agree.
    if (exact.negative != a.negative)
        difference = combined(exact.digits, a.digits, false);
    else if (compare(exact.digits, a.digits) >= 0)
        difference = combined(exact.digits, a.digits, true);
    else
        difference = combined(a.digits, exact.digits, true);
    // One cent at this scale: 1 followed by places - 2 zeros.
    DecimalMagnitude cent(static_cast<std::size_t>(places - 1), 0);
    // With 4 places this is 100, that is 0.0100. It needs places to be at least 2, which the two
    // decimals of the amount's text provide; an amount given as "100" could leave no digit here to
    // set.
    cent.back() = 1;
    // Strictly more: 33.33 × 3 = 99.99 against 100.00 is off by exactly one cent and passes.
    return compare(difference, cent) > 0;
}

// What buildRows needs of a row: the cells for the sheet, and the two amounts it adds to the
// invoice's totals.
struct CheckedLine
{
    SheetRow row;
    std::int64_t amountCents = 0;
    std::int64_t netCents = 0; // the amount without tax at the line's rate, to the cent
};

// One goods row as a line of the sheet, every value checked: the one place that decides whether
// a row can go to the platform, for the export and for the preview alike.
class LineMaker
{
public:
    // The reader and the writer keep references to the list and the layout, so both must outlive
    // the maker. Nothing is copied, which keeps it cheap to create one per row in lineRefusal.
    LineMaker(const SalesList &list, const Layout &layout)
        : m_reader(list)
        , m_writer(layout, LineSheetName)
        , m_layout(layout)
    {
    }

    // Throws Refusal naming the row and the cell.
    CheckedLine make(const SalesRow &values, const QString &serial) const
    {
        // The checks stop at the first refusal, so their order decides which fault of a row the
        // clerk sees. The amount comes first because the product check and the discount's upper
        // limit need it.
        const LineReader &reader = m_reader;
        const int r = values.row;
        CheckedLine line;
        SheetRow &lineRow = line.row;
        const QString here = rowName(r);
        // The serial has no source column, so a refusal about it carries -1 for the row as well
        // and points at no cell.
        const auto put = [&](LineField f, QString value) {
            const auto fi = static_cast<std::size_t>(f);
            m_writer.put(lineRow, m_layout.line[fi], LineHeaders[fi], std::move(value), here,
                         LineSourceColumn[fi] < 0 ? -1 : r, LineSourceColumn[fi]);
        };
        const DecimalDigits amount = reader.number(values.amount, Column::Amount, r);
        const QString amountText = reader.twoPlaces(amount, Column::Amount, r);
        const std::optional<std::int64_t> amountCents = cents(amount);
        if (!amountCents
            || !values.amount.hasValue()) // beyond any invoice limit; the review lets none through
            throw Refusal(notANumberMessage(Column::Amount, r, reader.cell(Column::Amount, r)), r,
                          Column::Amount);
        // The same rate gives the text in the sheet and the net amount below, so the two cannot
        // disagree.
        const TaxRate rate = reader.rate(values);
        put(LineField::Serial, serial);
        put(LineField::Name, reader.name(r));
        put(LineField::Code, reader.code(values));
        put(LineField::Model, reader.cell(Column::Model, r).toString());
        put(LineField::Unit, reader.cell(Column::Unit, r).toString());
        // Both figures are read before either is put, because their product has to be checked
        // first. With one of them blank there is nothing to compare.
        const QString quantity = reader.figure(values.quantity, Column::Quantity, r);
        const QString price = reader.figure(values.price, Column::Price, r);
        if (!quantity.isEmpty() && !price.isEmpty())
            checkPriceTimesQuantity(r, price, quantity, amountText);
        put(LineField::Quantity, quantity);
        put(LineField::Price, price);
        put(LineField::Amount, amountText);
        put(LineField::Rate, slvText(rate));
        put(LineField::Discount, reader.discount(values, *amountCents));
        // Without the policy both columns stay blank; no "否" is written.
        if (LineReader::usesPolicy(values)) {
            put(LineField::UsesPolicy, QStringLiteral("是"));
            put(LineField::PolicyType, reader.policyType(r));
        }
        line.amountCents = *amountCents;
        // Each line's amount without tax rounded to the cent as the invoice shows it.
        line.netCents = fixedHundredths(withoutTaxAt(values.amount.value(), rate));
        return line;
    }

private:
    // The platform computes 单价 × 数量 and refuses a line whose 金额 differs from it by more than
    // a cent: a unit price rounded in the sales list (33.33 × 3 against 100.00) would be refused
    // at upload, after the clerk has left kpxml.
    static void checkPriceTimesQuantity(int row, const QString &price, const QString &quantity,
                                        const QString &amount)
    {
        QString product;
        // The refusal marks the unit price, although the quantity or the amount may be the wrong
        // one, because its message tells the clerk to correct or clear the price.
        if (!differsByMoreThanACent(price, quantity, amount, product))
            return;
        throw Refusal(rowName(row)
                          + QStringLiteral("的单价%1乘以数量%2等于%3，与金额%4相差超过0.01，"
                                           "电子发票服务平台会拒收这一行。请在销货清单中改正单价，"
                                           "或者把单价留空（平台按金额和数量计算单价）后再导出")
                                .arg(price, quantity, product, amount),
                      row, Column::Price);
    }

    LineReader m_reader;
    RowWriter m_writer;
    const Layout &m_layout;
};

} // namespace

// `field` must be a real field: Count would read past the end of the array.
QStringView headerOf(InvoiceField field)
{
    return InvoiceHeaders[static_cast<std::size_t>(field)];
}

QStringView headerOf(LineField field)
{
    return LineHeaders[static_cast<std::size_t>(field)];
}

// Does no checking: a slot may be null here, and the users of the layout test for that.
// checkedLayout is the variant that refuses such a template.
Layout layoutOf(const Template &workbookTemplate)
{
    Layout layout;
    for (std::size_t i = 0; i < layout.invoice.size(); ++i)
        layout.invoice[i] = workbookTemplate.column(TemplateSheet::Invoices, InvoiceHeaders[i]);
    for (std::size_t i = 0; i < layout.line.size(); ++i)
        layout.line[i] = workbookTemplate.column(TemplateSheet::Lines, LineHeaders[i]);
    // The name does more than appear in messages: an empty one is how RowWriter::put and
    // checkInvoices recognise a Layout without a template.
    layout.templateName = QFileInfo(workbookTemplate.path()).fileName();
    return layout;
}

namespace {

// `fault` continues the sentence right after the template's name, so it has to start accordingly,
// as "缺少…" or "的工作表…", and go without a full stop.
[[noreturn]] void refuseLayout(const Template &t, const QString &fault)
{
    throw Error(QStringLiteral("数电发票模板“%1”%2，请从电子发票服务平台重新下载。")
                    .arg(QDir::toNativeSeparators(t.path()), fault));
}

// The drop-down of a column kpxml fills with values of its own must offer them all; one that
// does not is not the platform's: the clerk cannot change what kpxml makes.
void checkOwnValues(const Template &t, QStringView sheet, const TemplateColumn &column,
                    const QStringList &values)
{
    // A column without a drop-down takes free text, so there is nothing to compare.
    if (column.allowedValues.isEmpty())
        return;
    for (const QString &value : values)
        if (!column.allowedValues.contains(value))
            refuseLayout(t,
                         QStringLiteral("的工作表“%1”中“%2”列的下拉列表没有“%3”，"
                                        "不是电子发票服务平台的批量开具模板")
                             .arg(sheet.toString(), column.header, value));
}

} // namespace

Layout checkedLayout(const Template &workbookTemplate)
{
    // Stricter than checkInvoices: here each column kpxml can fill must exist, not just the
    // required ones. The missing ones are collected over both sheets first, so that one message
    // names them all.
    const Layout layout = layoutOf(workbookTemplate);
    QStringList missing;
    const auto listMissing = [&](QStringView sheet, QStringList headers) {
        if (!headers.isEmpty())
            missing.append(QStringLiteral("工作表“%1”的“%2”")
                               .arg(sheet.toString(), headers.join(QStringLiteral("”、“"))));
    };
    QStringList invoiceMissing, lineMissing;
    for (std::size_t f = 0; f < layout.invoice.size(); ++f)
        if (!layout.invoice[f])
            invoiceMissing.append(InvoiceHeaders[f].toString());
    for (std::size_t f = 0; f < layout.line.size(); ++f)
        if (!layout.line[f])
            lineMissing.append(LineHeaders[f].toString());
    listMissing(InvoiceSheetName, invoiceMissing);
    listMissing(LineSheetName, lineMissing);
    if (!missing.isEmpty())
        refuseLayout(workbookTemplate,
                     QStringLiteral("缺少kpxml要填写的列：") + missing.join(QStringLiteral("；")));

    // Dereferencing the slots from here on relies on the check above, which has thrown if one of
    // them was null.
    const TemplateColumn &serial = *layout.invoice[std::size_t(InvoiceField::Serial)];
    const TemplateColumn &lineSerial = *layout.line[std::size_t(LineField::Serial)];
    // The serial appears in both sheets and is newly made for each invoice, so a drop-down could
    // not offer it and a shorter limit could not hold it. A limit of exactly SerialLength passes,
    // and so does a column without a limit.
    for (const auto &[sheet, column] :
         {std::pair(InvoiceSheetName, &serial), std::pair(LineSheetName, &lineSerial)}) {
        if (!column->allowedValues.isEmpty())
            refuseLayout(workbookTemplate,
                         QStringLiteral("的工作表“%1”中“发票流水号”列有下拉列表，"
                                        "不是电子发票服务平台的批量开具模板")
                             .arg(sheet.toString()));
        if (column->maxLength && *column->maxLength < SerialLength)
            refuseLayout(workbookTemplate,
                         QStringLiteral("的工作表“%1”中“发票流水号”列只能填%2个字符，"
                                        "容不下kpxml生成的%3位流水号")
                             .arg(sheet.toString(), QString::number(*column->maxLength),
                                  QString::number(SerialLength)));
    }
    // The kind texts and "是" are written by kpxml itself. Found here, a drop-down without them is
    // reported when the template is loaded and not at some later export.
    checkOwnValues(workbookTemplate, InvoiceSheetName,
                   *layout.invoice[std::size_t(InvoiceField::Kind)], invoiceKindTexts());
    checkOwnValues(workbookTemplate, InvoiceSheetName,
                   *layout.invoice[std::size_t(InvoiceField::TaxIncluded)], {QStringLiteral("是")});
    checkOwnValues(workbookTemplate, LineSheetName,
                   *layout.line[std::size_t(LineField::UsesPolicy)], {QStringLiteral("是")});
    return layout;
}

Template loadCheckedTemplate(const QString &path)
{
    Template t = Template::load(path);
    // Called for its exceptions; the layout is dropped, and whoever needs one makes it again from
    // the returned template.
    checkedLayout(t);
    return t;
}

QString invoiceSerial(const QDateTime &exportTime, int number)
{
    // The time takes 15 digits down to the millisecond and the number at least 5, with leading
    // zeros: 7 becomes 00007, 20 characters together. Serials of one export differ by the number,
    // those of two exports by the time.
    return exportTime.toString(QStringLiteral("yyMMddHHmmsszzz"))
        + QStringLiteral("%1").arg(number, 5, 10, QChar(u'0'));
}

std::optional<Refusal> lineRefusal(const SalesList &list, const SalesRow &values,
                                   const Layout &layout)
{
    try {
        // Makes the whole line and throws it away, so the preview runs the very checks of the
        // export. Exceptions other than Refusal go on to the caller.
        LineMaker(list, layout).make(values, placeholderSerial());
    } catch (const Refusal &refusal) {
        return refusal;
    }
    return std::nullopt;
}

namespace {

using InvoiceValues = std::array<QString, static_cast<std::size_t>(InvoiceField::Count)>;

// The values of an invoice's basic row but its serial: the same on every invoice.
InvoiceValues invoiceValues(const InvoiceHeader &header, InvoiceKind kind)
{
    // The list keeps address with phone and bank with account in one text each, while the template
    // has a column for each part. The serial's slot stays empty here and is filled in by
    // putInvoiceRow.
    const SplitField address = splitAddressPhone(header.buyer.addressPhone);
    const SplitField bank = splitBankAccount(header.buyer.bankAccount);
    InvoiceValues values;
    const auto set = [&](InvoiceField f, QString v) { values[static_cast<std::size_t>(f)] = v; };
    set(InvoiceField::Kind, invoiceKindText(kind));
    set(InvoiceField::TaxIncluded, QStringLiteral("是"));
    set(InvoiceField::BuyerName, header.buyerName);
    set(InvoiceField::BuyerTaxNumber, header.buyer.taxNumber);
    set(InvoiceField::BuyerAddress, address.first);
    set(InvoiceField::BuyerPhone, address.tail);
    set(InvoiceField::BuyerBank, bank.first);
    set(InvoiceField::BuyerAccount, bank.tail);
    set(InvoiceField::Remarks, header.remarks);
    set(InvoiceField::Payee, header.buyer.payee);
    set(InvoiceField::Reviewer, header.buyer.reviewer);
    return values;
}

// Puts invoice `number`'s basic row, every value checked.
void putInvoiceRow(SheetRow &row, const InvoiceValues &values, const QString &serial, int number,
                   const Layout &layout)
{
    const RowWriter writer(layout, InvoiceSheetName);
    // Header values come from no cell of the list, so a refusal names the invoice by its number
    // and is given -1 for row and column.
    const QString where = u'第' + QString::number(number) + QStringLiteral("份发票");
    for (std::size_t f = 0; f < values.size(); ++f) {
        const QString &value =
            f == static_cast<std::size_t>(InvoiceField::Serial) ? serial : values[f];
        writer.put(row, layout.invoice[f], InvoiceHeaders[f], value, where, -1, -1);
    }
}

} // namespace

std::optional<Refusal> invoiceKindRefusal(const InvoiceHeader &header, InvoiceKind kind)
{
    // Neither checkInvoices nor buildRows asks this, so a caller that needs the rule has to call
    // it as well.
    if (kind == InvoiceKind::Special && header.buyer.taxNumber.isEmpty())
        return Refusal(
            QStringLiteral("增值税专用发票必须填写购买方纳税人识别号，请填写购方税号后再导出"));
    return std::nullopt;
}

void checkInvoices(const InvoiceHeader &header, int invoiceCount, InvoiceKind kind,
                   const Layout &layout)
{
    // Without a template (a preview before one is chosen) there are no columns to look for.
    const bool hasTemplate = !layout.templateName.isEmpty();
    // Reported even when there are no invoices, since this depends on the template alone.
    for (const InvoiceField f : RequiredInvoiceFields)
        if (hasTemplate && !layout.invoice[static_cast<std::size_t>(f)])
            throw Error(missingHeaderMessage(layout, InvoiceSheetName, headerOf(f)));
    for (const LineField f : RequiredLineFields)
        if (hasTemplate && !layout.line[static_cast<std::size_t>(f)])
            throw Error(missingHeaderMessage(layout, LineSheetName, headerOf(f)));
    if (invoiceCount > MaxInvoicesPerExport)
        throw Refusal(
            QStringLiteral("本次导出共%1份发票，一次最多导出%2份，请提高发票限额或把销货"
                           "清单分成几次导出")
                .arg(QString::number(invoiceCount), QString::number(MaxInvoicesPerExport)));
    // With no invoice there is no basic row to write, so the header's values are not checked
    // either.
    if (invoiceCount < 1)
        return;
    // One trial row is enough: the invoices' basic rows differ only in the serial, and the
    // placeholder has its length. A refusal therefore names invoice 1.
    SheetRow scratch;
    putInvoiceRow(scratch, invoiceValues(header, kind), placeholderSerial(), 1, layout);
}

EinvoiceRows buildRows(const SalesList &list, const InvoiceHeader &header,
                       const InvoiceSplit &split, InvoiceKind kind, const QDateTime &exportTime,
                       const Layout &layout)
{
    // Done before any row is built, so a bad header or too many invoices is reported ahead of
    // faults in the lines.
    checkInvoices(header, split.invoiceCount, kind, layout);
    const InvoiceValues buyer = invoiceValues(header, kind);

    const LineMaker lines(list, layout);
    const LargeVector<SalesRow> &records = list.itemRows();
    // A split past the list's end reads empty cells there, which the checks below refuse.
    SalesRow pastTheEnd;
    EinvoiceRows rows;
    const auto invoiceCount = static_cast<std::size_t>(split.invoiceCount);
    rows.invoices.reserve(invoiceCount);
    // The split must have an entry here for each of its invoiceCount invoices, because the loop
    // below indexes it without a check.
    rows.linesPerInvoice = split.rowsPerInvoice;
    rows.totalCents.assign(invoiceCount, 0);
    rows.netCents.assign(invoiceCount, 0);
    // Counts list rows from 1 and runs on across the invoices: with rowsPerInvoice 3 and 2, the
    // first invoice takes rows 1 to 3 and the second rows 4 and 5.
    int listRow = 1;
    for (std::size_t i = 0; i < invoiceCount; ++i) {
        const int number = static_cast<int>(i) + 1;
        // The same serial goes into the invoice's basic row and into each of its lines; it is what
        // ties the two sheets together.
        const QString serial = invoiceSerial(exportTime, number);
        putInvoiceRow(rows.invoices.emplace_back(), buyer, serial, number, layout);

        for (int k = 0; k < split.rowsPerInvoice[i]; ++k, ++listRow) {
            pastTheEnd.row = listRow;
            const SalesRow &values = static_cast<std::size_t>(listRow) <= records.size()
                ? records[static_cast<std::size_t>(listRow - 1)]
                : pastTheEnd;
            // A refusal leaves buildRows by exception, so the caller gets the rows of the whole
            // export or none.
            CheckedLine line = lines.make(values, serial);
            rows.lines.push_back(std::move(line.row));
            rows.totalCents[i] += line.amountCents;
            // Sums the rounded lines and does not round the sum. Two lines of 1.00 at 13% tax give
            // 0.88 + 0.88 = 1.76, where 2.00 in one piece would give 1.77.
            rows.netCents[i] += line.netCents;
        }
    }
    return rows;
}

} // namespace kpxml::einvoice
