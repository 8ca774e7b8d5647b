// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/clock.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <utility>

namespace kpxml::test {

// A clock that always tells the same time, so that file names and dates in tests are known.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime at = QDateTime(QDate(2026, 12, 16), QTime(9, 30, 5)))
        : m_at(std::move(at))
    {
    }
    QDateTime now() const override { return m_at; }

private:
    QDateTime m_at;
};

} // namespace kpxml::test
