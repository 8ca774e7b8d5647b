// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/buyer_details.h"

#include "model/text_rules.h"

namespace kpxml {

// Builds a new value from the five texts; kpxml::trimmed is qualified because this member function
// would otherwise hide the free one.
BuyerDetails BuyerDetails::trimmed() const
{
    return {.taxNumber = kpxml::trimmed(taxNumber),
            .bankAccount = kpxml::trimmed(bankAccount),
            .addressPhone = kpxml::trimmed(addressPhone),
            .reviewer = kpxml::trimmed(reviewer),
            .payee = kpxml::trimmed(payee)};
}

} // namespace kpxml
