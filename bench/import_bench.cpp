// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Reads workbooks into a sales list as the import does and prints the time and peak memory.
//
//   import_bench WORKBOOK...
//
// For an .xlsx it first measures a floor: unzipping the first worksheet and passing it through
// expat with empty handlers, the least any reader of the file must do. Make the workbooks with
// scripts/make_bench_workbooks.py and build in Release for meaningful figures.

#include "import/import_command.h"
#include "import/sheet.h"
#include "model/error.h"
#include "model/sales_list.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <expat.h>
#include <sys/resource.h>
#include <zip.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

class SilentView final : public kpxml::SilentImportView
{
public:
    int eventCalls = 0;
    void processEvents() override { ++eventCalls; }
};

// CPU seconds of the process so far: the machine may be shared, and wall time then says little.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void XMLCALL onStart(void *, const XML_Char *, const XML_Char **) { }
void XMLCALL onEnd(void *, const XML_Char *) { }
void XMLCALL onText(void *, const XML_Char *, int) { }

// Seconds to inflate xl/worksheets/sheet1.xml and parse it, or a negative value without it.
double floorSeconds(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    int error = 0;
    const std::unique_ptr<zip_t, decltype(&zip_close)> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error), &zip_close);
    if (!archive)
        return -1;
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen(archive.get(), "xl/worksheets/sheet1.xml", 0), &zip_fclose);
    if (!file)
        return -1;
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, ' '), &XML_ParserFree);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        if (n < 0)
            return -1;
        if (XML_Parse(parser.get(), buffer.data(), static_cast<int>(n), n == 0) != XML_STATUS_OK)
            return -1;
        if (n == 0)
            break;
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: import_bench WORKBOOK...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        const QByteArray name = QFileInfo(path).fileName().toUtf8();
        if (path.endsWith(QLatin1String(".xlsx"))) {
            const double cpu = cpuSeconds();
            const double floor = floorSeconds(path);
            std::printf("%s: floor (unzip + expat) %.3f s, CPU %.3f s\n", name.constData(), floor,
                        cpuSeconds() - cpu);
        }
        const long rssBefore = peakRssMb();
        try {
            const double cpu0 = cpuSeconds();
            QElapsedTimer timer;
            timer.start();
            const std::unique_ptr<kpxml::Sheet> sheet = kpxml::readActiveSheet(path);
            const double readSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            const double cpu1 = cpuSeconds();
            kpxml::SalesList list;
            SilentView view;
            const kpxml::ImportResult result = kpxml::importSheet(*sheet, list, view, nullptr);
            const double totalSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            const double cpu2 = cpuSeconds();
            std::printf(
                "%s: %d rows x %d columns, read %.3f s + into the list %.3f s = %.3f s "
                "(CPU %.3f + %.3f = %.3f s), %d event passes, peak RSS %ld MB (before %ld MB)\n",
                name.constData(), result.rowCount, result.colCount, readSeconds,
                totalSeconds - readSeconds, totalSeconds, cpu1 - cpu0, cpu2 - cpu1, cpu2 - cpu0,
                view.eventCalls, peakRssMb(), rssBefore);
        } catch (const kpxml::Error &e) {
            std::printf("%s: %s\n", name.constData(), e.what());
            return 1;
        }
    }
    return 0;
}
