// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/error.h"

namespace kpxml {

Error::Error(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

} // namespace kpxml
