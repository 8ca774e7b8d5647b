// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIODevice>

#include <system_error>

namespace kpxml::cli {

// An open file descriptor (standard output) as a write-only device that hands every write
// straight to the system and keeps the system's reason when one fails: a reader that went away
// (`kpxml-cli read ... | head`) shows as std::errc::broken_pipe, which the caller may pass over
// in silence, where a full disk must be reported.
class DescriptorOutput final : public QIODevice
{
public:
    // Does not take the descriptor over: it stays open when the device goes.
    explicit DescriptorOutput(int descriptor);
    Q_DISABLE_COPY_MOVE(DescriptorOutput)

    bool isSequential() const override { return true; }
    // The reason of the last failed write; empty while none failed.
    std::error_code lastError() const noexcept { return m_error; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    int m_descriptor;
    std::error_code m_error;
};

} // namespace kpxml::cli
