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

#include <libxml/encoding.h>
#include <libxml/xmlIO.h>

#include <new>
#include <utility>
#include <vector>

namespace kpxml {

namespace {

const xmlChar *xml(const char *latin) noexcept
{
    return reinterpret_cast<const xmlChar *>(latin);
}

// XML 1.0 has no way to carry control characters other than tab, LF and CR, nor U+FFFE and
// U+FFFF, and libxml2 writes them raw, which would make the file ill-formed and the whole invoice
// unreadable to the client. They are invisible in a spreadsheet, so they are left out. CR stays
// and is written as &#13;.
bool allowedInXml(char16_t c) noexcept
{
    return (c >= 0x20 && c != 0xFFFE && c != 0xFFFF) || c == u'\t' || c == u'\n' || c == u'\r';
}

// A surrogate without its partner is no character at all; UTF-8 conversion would make it "?".
// It is kept visible as U+FFFD, which the GBK output writes as a character reference.
bool unpairedSurrogate(QStringView text, qsizetype i) noexcept
{
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 == text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

QByteArray xmlText(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && allowedInXml(text[i].unicode()) && !unpairedSurrogate(text, i))
        ++i;
    if (i == text.size())
        return text.toUtf8();
    QString kept = text.first(i).toString();
    for (; i < text.size(); ++i) {
        if (unpairedSurrogate(text, i))
            kept.append(QChar::ReplacementCharacter);
        else if (allowedInXml(text[i].unicode()))
            kept.append(text[i]);
    }
    return kept.toUtf8();
}

int writeToByteArray(void *context, const char *buffer, int len)
{
    static_cast<QByteArray *>(context)->append(buffer, len);
    return len;
}

// Writes the document in order straight into libxml2's output buffer, which escapes texts and
// encodes to GBK exactly as its tree serializer does (characters outside GBK become numeric
// character references), without a node allocated per element: an invoice of 100,000 rows holds
// 1.5 million elements.
//
// In the indented layout every element appended to an element is surrounded by whitespace text:
// a line break and the parent's indentation before the first child, one unit before each child,
// a line break and the parent's indentation after it. So an element with children closes on a
// line of its own, and an element with a text stays on one line.
class Writer
{
public:
    explicit Writer(bool indented) : m_indented(indented)
    {
        xmlCharEncodingHandler *gbk = xmlFindCharEncodingHandler("GBK");
        if (!gbk)
            throw Error(QStringLiteral("无法生成GBK编码的发票文件：系统缺少GBK编码转换"));
        m_out = xmlOutputBufferCreateIO(writeToByteArray, nullptr, &m_bytes, gbk);
        if (!m_out)
            throw std::bad_alloc();
        raw("<?xml version=\"1.0\" encoding=\"GBK\"?>\n");
    }
    ~Writer()
    {
        if (m_out)
            xmlOutputBufferClose(m_out);
    }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Kp, the document element: no whitespace around it.
    void openRoot(const char *name)
    {
        startTag(name);
        m_hasChild.push_back(false);
    }
    void closeRoot(const char *name)
    {
        m_hasChild.pop_back();
        endTag(name);
        raw("\n");
    }

    // An element with children, appended to the innermost open element.
    void open(const char *name)
    {
        before();
        startTag(name);
        m_hasChild.push_back(false);
    }
    void close(const char *name)
    {
        m_hasChild.pop_back();
        endTag(name);
        after();
    }

    // An element with one text, which may be empty.
    void textElement(const char *name, QStringView text)
    {
        before();
        startTag(name);
        if (!text.isEmpty()) {
            const QByteArray utf8 = xmlText(text);
            if (xmlOutputBufferWriteEscape(m_out, xml(utf8.constData()), nullptr) < 0)
                m_failed = true;
        }
        endTag(name);
        after();
    }

    QByteArray finish()
    {
        const int closed = xmlOutputBufferClose(m_out);
        m_out = nullptr;
        if (closed < 0 || m_failed)
            throw Error(QStringLiteral("无法生成GBK编码的发票文件：编码转换失败"));
        return std::move(m_bytes);
    }

private:
    void raw(const char *text)
    {
        if (xmlOutputBufferWriteString(m_out, text) < 0)
            m_failed = true;
    }
    void startTag(const char *name)
    {
        raw("<");
        raw(name);
        raw(">");
    }
    void endTag(const char *name)
    {
        raw("</");
        raw(name);
        raw(">");
    }
    void lineBreak()
    {
        static constexpr char spaces[] = "\n                              ";
        const std::size_t level = m_hasChild.size() - 1;
        static_assert(sizeof spaces > 2 * 6 + 1, "deepest parent is Sph at level 5");
        if (xmlOutputBufferWrite(m_out, static_cast<int>(1 + 2 * level), spaces) < 0)
            m_failed = true;
    }
    void before()
    {
        if (!m_indented)
            return;
        if (!m_hasChild.back())
            lineBreak();
        m_hasChild.back() = true;
        raw("  ");
    }
    void after()
    {
        if (m_indented)
            lineBreak();
    }

    bool m_indented;
    bool m_failed = false;
    QByteArray m_bytes;
    xmlOutputBuffer *m_out = nullptr;
    std::vector<bool> m_hasChild; // one entry per open element
};

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

} // namespace

QByteArray invoiceDocument(const TSalesList &list, const TInvoiceHeader &header,
                           const InvoicePage &page, bool indented)
{
    const QString sep = decimalSeparator();
    Writer w(indented);
    w.openRoot("Kp");
    w.textElement("Version", u"2.0");
    w.open("Fpxx");
    w.textElement("Zsl", u"1");
    w.open("Fpsj");
    w.open("Fp");
    w.textElement("Djh", QString::number(page.CurrentPage));
    w.textElement("Gfmc", trimmedView(header.buyerName));
    w.textElement("Gfsh", trimmedView(header.taxNumber));
    w.textElement("Gfyhzh", trimmedView(header.bankAccount));
    w.textElement("Gfdzdh", trimmedView(header.addressPhone));
    w.textElement("Bz", trimmedView(header.remarks));
    w.textElement("Fhr", trimmedView(header.reviewer));
    w.textElement("Skr", trimmedView(header.payee));
    w.textElement("Spbmbbh", trimmedView(header.codeVersion));
    w.textElement("Hsbz", QString::number(header.taxFlag));
    w.open("Spxx");

    // Amounts without tax: the parsed extended value divided by 1.17, only the quotient rounded.
    const auto withoutTaxText = [&](int col, int row) {
        const double value = static_cast<double>(withoutTax(cellNumber(list, col, row, sep)));
        return formatFixed(value, 15, sep);
    };
    const auto cell = [&](int col, int row) { return trimmedView(list.cellView(col, row)); };
    QString code;
    for (int i = 0; i < page.XmlRowCount; ++i) {
        const int row = page.CurrentRow + i;
        w.open("Sph");
        w.textElement("Xh", QString::number(i + 1));
        w.textElement("Spmc", cell(Column::Name, row));
        w.textElement("Ggxh", cell(Column::Model, row));
        w.textElement("Jldw", cell(Column::Unit, row));
        // The client wants a 19-character classification code; shorter ones get zeros after.
        code = cell(Column::Code, row).toString();
        if (code.size() < 19)
            code.append(QString(19 - code.size(), u'0'));
        w.textElement("Spbm", code);
        w.textElement("Qyspbm", cell(Column::OwnCode, row));
        w.textElement("Syyhzcbz", cell(Column::PolicyFlag, row));
        w.textElement("Lslbz", cell(Column::ZeroRateFlag, row));
        w.textElement("Yhzcsm", cell(Column::PolicyText, row));
        w.textElement("Dj", withoutTaxText(Column::Price, row));
        w.textElement("Sl", cell(Column::Quantity, row));
        w.textElement("Je", withoutTaxText(Column::Amount, row));
        w.textElement("Slv", cell(Column::TaxRate, row));
        w.textElement("Kce", cell(Column::Discount, row));
        w.close("Sph");
    }
    w.close("Spxx");
    w.close("Fp");
    w.close("Fpsj");
    w.close("Fpxx");
    w.closeRoot("Kp");
    return w.finish();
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
