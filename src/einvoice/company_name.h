// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

namespace kpxml::einvoice {

// Whether a buyer's name reads as a company, an institution or a cooperative, whose ordinary
// invoice the platform issues only with the buyer's tax number: the name ends with one of the
// endings such names have (…公司, …厂, …集团, …中心, …合作社, …事务所, …医院, …学校, …银行),
// a bracketed addition after it aside ("甲公司（北京）"). A person's name or a shop's reads as
// neither.
bool readsAsCompany(QStringView buyerName);

} // namespace kpxml::einvoice
