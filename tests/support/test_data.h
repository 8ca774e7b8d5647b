// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kpxml::test {

// A file of the tests' own data, relative to tests/data ("import/types_xw.xlsx").
inline QString testData(const QString &relative)
{
    return QString::fromUtf8(KPXML_TEST_DATA_DIR "/") + relative;
}

// A sample workbook shipped beside the program, by its file name ("销货清单样板.xlsx").
inline QString sampleWorkbook(const QString &name)
{
    return QString::fromUtf8(KPXML_SAMPLES_DIR "/") + name;
}

} // namespace kpxml::test
