// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "einvoice/einvoice_rows.h"
#include "einvoice/einvoice_template.h"

namespace kpxml {

// The e-invoice template the clerk chose, read and checked, so that the preview checks every
// line against its limits and drop-downs as the export will.
struct ChosenTemplate
{
    explicit ChosenTemplate(einvoice::Template t)
        : workbookTemplate(std::move(t))
        , layout(einvoice::checkedLayout(workbookTemplate))
    {
    }
    einvoice::Template workbookTemplate;
    einvoice::Layout layout; // points into workbookTemplate's parts, which it shares
};

} // namespace kpxml
