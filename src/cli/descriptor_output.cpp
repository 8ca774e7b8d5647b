// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/descriptor_output.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace kpxml::cli {

DescriptorOutput::DescriptorOutput(int descriptor)
    : m_descriptor(descriptor)
{
}

qint64 DescriptorOutput::readData(char *, qint64)
{
    return -1;
}

qint64 DescriptorOutput::writeData(const char *data, qint64 size)
{
    qint64 done = 0;
    // A write may take only part of the data, so the loop offers the rest: of 100 bytes with 60
    // taken, the next pass sends 40 from offset 60.
    while (done < size) {
        const ssize_t written =
            ::write(m_descriptor, data + done, static_cast<std::size_t>(size - done));
        if (written < 0) {
            // A signal interrupted the call before it wrote anything; the same range is tried
            // again.
            if (errno == EINTR)
                continue;
            // Copied first, since later calls may overwrite errno.
            m_error = std::error_code(errno, std::generic_category());
            setErrorString(QString::fromLocal8Bit(m_error.message()));
            return -1;
        }
        done += written;
    }
    return done;
}

} // namespace kpxml::cli
