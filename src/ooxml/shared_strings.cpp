// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ooxml/shared_strings.h"

#include "model/error.h"
#include "ooxml/cell_values.h"
#include "ooxml/element_stack.h"
#include "ooxml/package.h"
#include "ooxml/workbook_part.h"

#include <QString>

#include <cstdint>

namespace kpxml::ooxml {

namespace {

// Turns the events of the shared strings part into one callback for each si directly under sst.
// Start and end events push and pop a path of element kinds, which decides whether character data
// belongs to a cell's text. While an item is open its text gathers as UTF-8; at the item's end it
// is decoded to UTF-16 and handed on, and both buffers are reused for the next one.
constexpr std::size_t MaxSharedStrings = 16'000'000;

class SharedStringsHandler final : public XmlHandler
{
public:
    explicit SharedStringsHandler(const std::function<void(std::u16string_view)> &add)
        : m_add(add)
    {
    }

    void startElement(const char *name, const char **) override
    {
        static constexpr std::pair<const char *, Element> Known[] = {
            {"sst", Element::Sst}, {"si", Element::Si}, {"r", Element::Run}, {"t", Element::Text}};
        const Element kind = elementKind(spreadsheetLocalName(name), Known);
        // Pushed for other elements too, since endElement() pops once for every end tag. From here
        // is(0) is this element, is(1) its parent.
        m_path.push(kind);
        if (kind == Element::Si && m_path.is(1, Element::Sst)) {
            m_inItem = true;
            m_utf8.clear();
        } else if (m_inItem && kind == Element::Text
                   && (m_path.is(1, Element::Si)
                       || (m_path.is(1, Element::Run) && m_path.is(2, Element::Si)))) {
            // Phonetic runs (rPh) hold readings, not text of the cell: their t is not collected.
            m_collect = true;
        }
    }

    // Looks at the path before popping, so is(0) is still the element that ends. An item without
    // any text also reaches m_add; skipping it would shift the index of every later string.
    void endElement(const char *) override
    {
        if (m_path.is(0, Element::Text)) {
            m_collect = false;
        } else if (m_inItem && m_path.is(0, Element::Si) && m_path.is(1, Element::Sst)) {
            if (m_count >= MaxSharedStrings)
                throw Error(QStringLiteral("工作簿的共享字符串过多。"));
            ++m_count;
            m_utf16.clear();
            // Decoded only once the item is whole, because characters() may deliver a text in
            // pieces that cut an escape in two. Runs "ab" and "c" arrive here as "abc".
            appendDecodedText(m_utf8, m_utf16);
            m_add(m_utf16);
            m_inItem = false;
        }
        m_path.pop();
    }

    void characters(std::string_view text) override
    {
        if (m_collect)
            m_utf8.append(text);
    }

private:
    // A reference to the caller's function, which must outlive the handler.
    const std::function<void(std::u16string_view)> &m_add;
    // Phonetic runs (rPh) are other elements: a t inside one is not below si or r directly.
    enum class Element : std::uint8_t { Other, Sst, Si, Run, Text };
    ElementStack<Element> m_path;
    std::string m_utf8;
    std::u16string m_utf16;
    std::size_t m_count = 0;
    bool m_inItem = false;
    bool m_collect = false;
};

} // namespace

void readSharedStrings(const Package &package, const std::string &part,
                       const std::function<void(std::u16string_view)> &add)
{
    SharedStringsHandler handler(add);
    package.parse(part, handler, MaxPartBytes);
}

} // namespace kpxml::ooxml
