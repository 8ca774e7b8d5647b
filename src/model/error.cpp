// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/error.h"

#include <utility>

namespace kpxml {

Error::Error(QString message, QString details)
    : m_message(std::move(message))
    , m_details(std::move(details))
    , m_utf8(m_message.toUtf8())
{
}

} // namespace kpxml
