// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/invoice_xml.h"

#include "export/atomic_file.h"
#include "export/cell_number.h"
#include "export/safe_name.h"
#include "model/clock.h"
#include "model/error.h"
#include "model/invoice_header.h"
#include "model/sales_list.h"
#include "model/text_rules.h"

#include <QDir>
#include <QFileInfo>

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <memory>
#include <new>

namespace kpxml {

namespace {

const xmlChar *xml(const char *latin) noexcept
{
    return reinterpret_cast<const xmlChar *>(latin);
}

struct DocFree
{
    void operator()(xmlDoc *doc) const noexcept { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

template <typename T>
T *checked(T *p)
{
    if (!p)
        throw std::bad_alloc();
    return p;
}

// XML 1.0 has no way to carry control characters other than tab, LF and CR, nor U+FFFE and
// U+FFFF, and libxml2 writes them raw, which would make the file ill-formed and the whole invoice
// unreadable to the client. They are invisible in a spreadsheet, so they are left out. CR stays
// and is written as &#13;.
bool allowedInXml(char16_t c) noexcept
{
    return (c >= 0x20 && c != 0xFFFE && c != 0xFFFF) || c == u'\t' || c == u'\n' || c == u'\r';
}

QByteArray xmlText(QStringView text)
{
    for (QChar c : text) {
        if (!allowedInXml(c.unicode())) {
            QString kept;
            kept.reserve(text.size());
            for (QChar k : text)
                if (allowedInXml(k.unicode()))
                    kept.append(k);
            return kept.toUtf8();
        }
    }
    return text.toUtf8();
}

// Builds the tree top-down in document order. In the indented layout every element appended
// to an element is surrounded by whitespace text: a line break and the parent's indentation
// before the first child, one unit before each child, a line break and the parent's indentation
// after it. So an element with children closes on a line of its own, and an element with a text
// stays on one line.
class Builder
{
public:
    explicit Builder(bool indented) : m_indented(indented) {}

    xmlNode *element(xmlNode *parent, int parentLevel, const char *name)
    {
        xmlNode *node = checked(xmlNewNode(nullptr, xml(name)));
        if (m_indented && !parent->children)
            addText(parent, lineBreak(parentLevel));
        if (m_indented)
            addText(parent, QByteArrayLiteral("  "));
        xmlAddChild(parent, node);
        if (m_indented)
            addText(parent, lineBreak(parentLevel));
        return node;
    }

    void textElement(xmlNode *parent, int parentLevel, const char *name, QStringView text)
    {
        xmlNode *node = element(parent, parentLevel, name);
        if (!text.isEmpty())
            addText(node, xmlText(text));
    }

private:
    static QByteArray lineBreak(int level)
    {
        return '\n' + QByteArray(2 * level, ' ');
    }
    static void addText(xmlNode *parent, const QByteArray &utf8)
    {
        xmlNode *text = checked(xmlNewTextLen(xml(utf8.constData()), static_cast<int>(utf8.size())));
        xmlAddChild(parent, text); // merges into a preceding text node and frees `text` then
    }

    bool m_indented;
};

int writeToByteArray(void *context, const char *buffer, int len)
{
    static_cast<QByteArray *>(context)->append(buffer, len);
    return len;
}

QByteArray saveAsGbk(xmlDoc *doc)
{
    QByteArray out;
    // Empty elements are written as a start and an end tag, as the invoicing client's own
    // exports do; libxml2 turns characters outside GBK into numeric character references.
    xmlSaveCtxt *ctxt = xmlSaveToIO(writeToByteArray, nullptr, &out, "GBK", XML_SAVE_NO_EMPTY);
    if (!ctxt)
        throw Error(QStringLiteral("无法生成GBK编码的发票文件：系统缺少GBK编码转换"));
    const long saved = xmlSaveDoc(ctxt, doc);
    if (xmlSaveClose(ctxt) < 0 || saved < 0)
        throw Error(QStringLiteral("无法生成GBK编码的发票文件：编码转换失败"));
    return out;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

} // namespace

QByteArray invoiceDocument(const TSalesList &list, const TInvoiceHeader &header,
                           const InvoicePage &page, bool indented)
{
    const QString sep = decimalSeparator();
    DocPtr doc(checked(xmlNewDoc(xml("1.0"))));
    doc->encoding = xmlStrdup(xml("GBK"));

    Builder b(indented);
    xmlNode *kp = checked(xmlNewNode(nullptr, xml("Kp")));
    xmlDocSetRootElement(doc.get(), kp);
    b.textElement(kp, 0, "Version", u"2.0");
    xmlNode *fpxx = b.element(kp, 0, "Fpxx");
    b.textElement(fpxx, 1, "Zsl", u"1");
    xmlNode *fpsj = b.element(fpxx, 1, "Fpsj");
    xmlNode *fp = b.element(fpsj, 2, "Fp");
    b.textElement(fp, 3, "Djh", QString::number(page.CurrentPage));
    b.textElement(fp, 3, "Gfmc", trimmedView(header.buyerName));
    b.textElement(fp, 3, "Gfsh", trimmedView(header.taxNumber));
    b.textElement(fp, 3, "Gfyhzh", trimmedView(header.bankAccount));
    b.textElement(fp, 3, "Gfdzdh", trimmedView(header.addressPhone));
    b.textElement(fp, 3, "Bz", trimmedView(header.remarks));
    b.textElement(fp, 3, "Fhr", trimmedView(header.reviewer));
    b.textElement(fp, 3, "Skr", trimmedView(header.payee));
    b.textElement(fp, 3, "Spbmbbh", trimmedView(header.codeVersion));
    b.textElement(fp, 3, "Hsbz", QString::number(header.taxFlag));
    xmlNode *spxx = b.element(fp, 3, "Spxx");

    // Amounts without tax: the parsed extended value divided by 1.17, only the quotient rounded.
    const auto withoutTaxText = [&](int col, int row) {
        const double value = static_cast<double>(withoutTax(cellNumber(list, col, row, sep)));
        return formatFixed(value, 15, sep);
    };
    const auto cell = [&](int col, int row) { return trimmedView(list.cellView(col, row)); };
    QString code;
    for (int i = 0; i < page.XmlRowCount; ++i) {
        const int row = page.CurrentRow + i;
        xmlNode *sph = b.element(spxx, 4, "Sph");
        b.textElement(sph, 5, "Xh", QString::number(i + 1));
        b.textElement(sph, 5, "Spmc", cell(Column::Name, row));
        b.textElement(sph, 5, "Ggxh", cell(Column::Model, row));
        b.textElement(sph, 5, "Jldw", cell(Column::Unit, row));
        // The client wants a 19-character classification code; shorter ones get zeros after.
        code = cell(Column::Code, row).toString();
        if (code.size() < 19)
            code.append(QString(19 - code.size(), u'0'));
        b.textElement(sph, 5, "Spbm", code);
        b.textElement(sph, 5, "Qyspbm", cell(Column::OwnCode, row));
        b.textElement(sph, 5, "Syyhzcbz", cell(Column::PolicyFlag, row));
        b.textElement(sph, 5, "Lslbz", cell(Column::ZeroRateFlag, row));
        b.textElement(sph, 5, "Yhzcsm", cell(Column::PolicyText, row));
        b.textElement(sph, 5, "Dj", withoutTaxText(Column::Price, row));
        b.textElement(sph, 5, "Sl", cell(Column::Quantity, row));
        b.textElement(sph, 5, "Je", withoutTaxText(Column::Amount, row));
        b.textElement(sph, 5, "Slv", cell(Column::TaxRate, row));
        b.textElement(sph, 5, "Kce", cell(Column::Discount, row));
    }
    return saveAsGbk(doc.get());
}

QString invoiceFileName(QStringView trimmedBuyer, const QDateTime &at, const InvoicePage &page)
{
    const QDate d = at.date();
    const QTime t = at.time();
    return safeNameComponent(trimmedBuyer) + u'-' + QString::number(d.year()).rightJustified(4, u'0')
        + twoDigits(d.month()) + twoDigits(d.day()) + twoDigits(t.hour()) + twoDigits(t.minute())
        + u'第' + QString::number(page.CurrentPage) + u"页共" + QString::number(page.TotalPage)
        + u"页.xml";
}

QString dayFolderName(const QDateTime &at)
{
    const QDate d = at.date();
    return QString::number(d.year()).rightJustified(4, u'0') + u'年' + twoDigits(d.month())
        + u'月' + twoDigits(d.day()) + u'日';
}

QString XmlDocCreat(const TSalesList &list, const TInvoiceHeader &header, const InvoicePage &page,
                    const QString &FilePath, bool dXMLDeftSvFlg, bool indented,
                    const Clock &clock)
{
    const QByteArray bytes = invoiceDocument(list, header, page, indented);
    const QString fileName = invoiceFileName(trimmedView(header.buyerName), clock.now(), page);

    // The base folder alone first, then the whole chain; only the save's outcome counts.
    QDir().mkdir(FilePath);
    QString folder = FilePath;
    if (!dXMLDeftSvFlg)
        folder += u'/' + dayFolderName(clock.now());
    QDir().mkpath(folder);

    const QString path = folder + u'/' + fileName;
    if (!QFileInfo(folder).isDir())
        throw Error(QStringLiteral("无法保存文件“%1”：无法创建文件夹“%2”")
                        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder)));
    writeFileAtomically(path, bytes);
    return path;
}

} // namespace kpxml
