// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/invoice_header.h"

#include "model/text_rules.h"

namespace kpxml {

// Returns a new header, leaving this one unchanged; the buyer's texts go through its own
// trimmed(), and taxFlag, a number, is copied as is.
InvoiceHeader InvoiceHeader::trimmed() const
{
    return {.buyerName = kpxml::trimmed(buyerName),
            .buyer = buyer.trimmed(),
            .remarks = kpxml::trimmed(remarks),
            .codeVersion = kpxml::trimmed(codeVersion),
            .taxFlag = taxFlag,
            .limitText = kpxml::trimmed(limitText)};
}

} // namespace kpxml
