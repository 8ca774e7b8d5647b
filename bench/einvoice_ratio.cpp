// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The e-invoice workbooks beside the invoice XML files of the same list, as whole processes: runs
//   KPXML_CLI export LIST --format einvoice --template TEMPLATE --buyer 甲公司 --limit 10000000
//   KPXML_CLI export LIST --rates --mode auto --buyer 甲公司 --limit 10000000
// in turn, each into a fresh folder removed after the run, and prints the median CPU time
// (user + system) of each, the median of the pairwise ratios einvoice / xml with their range,
// the peak memory, and the number of files each wrote. CPU time, and ratios of runs taken side
// by side: on a shared machine wall time says little.
//
//   einvoice_ratio [-n RUNS] KPXML_CLI LIST TEMPLATE
//
// Make LIST and TEMPLATE with scripts/make_einvoice_bench.py; build in Release.

#include "measured_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Run
{
    double cpuSeconds = 0;
    long peakKb = 0;
    long files = 0;
};

long filesUnder(const fs::path &root)
{
    long n = 0;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        n += entry.is_regular_file() ? 1 : 0;
    return n;
}

// Runs the command with `--root` a new folder, its output thrown away; exits the benchmark when
// it fails.
Run runOnce(std::vector<std::string> command)
{
    char folder[] = "/tmp/einvoice_ratio.XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("einvoice_ratio: mkdtemp");
        std::exit(1);
    }
    command.push_back("--root");
    command.push_back(folder);
    const bench::MeasuredRun measured = bench::runMeasured("einvoice_ratio", command, command[3]);
    Run run;
    run.cpuSeconds = measured.cpuSeconds;
    run.peakKb = measured.peakKb;
    run.files = filesUnder(folder);
    fs::remove_all(folder);
    return run;
}

using bench::median;

} // namespace

int main(int argc, char **argv)
{
    int runs = 11;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "-n") == 0) {
        runs = std::atoi(argv[2]);
        first = 3;
    }
    if (runs < 1 || argc - first != 3) {
        std::fprintf(stderr, "usage: einvoice_ratio [-n RUNS] KPXML_CLI LIST TEMPLATE\n");
        return 2;
    }
    const std::string cli = argv[first], list = argv[first + 1], workbookTemplate = argv[first + 2];
    const std::vector<std::string> einvoice = {
        cli,       "export", list,      "--format", "einvoice", "--template", workbookTemplate,
        "--buyer", "甲公司", "--limit", "10000000"};
    const std::vector<std::string> xml = {cli,    "export",  list,     "--rates", "--mode",
                                          "auto", "--buyer", "甲公司", "--limit", "10000000"};
    runOnce(einvoice); // warm the page cache and the dynamic loader
    runOnce(xml);
    std::vector<double> einvoiceCpu, xmlCpu, ratios;
    Run a, b;
    long einvoicePeak = 0, xmlPeak = 0;
    for (int r = 0; r < runs; ++r) {
        // Alternate which goes first, so that neither always runs on a cooler machine.
        if (r % 2) {
            b = runOnce(xml);
            a = runOnce(einvoice);
        } else {
            a = runOnce(einvoice);
            b = runOnce(xml);
        }
        einvoiceCpu.push_back(a.cpuSeconds);
        xmlCpu.push_back(b.cpuSeconds);
        ratios.push_back(b.cpuSeconds > 0 ? a.cpuSeconds / b.cpuSeconds : 0);
        einvoicePeak = std::max(einvoicePeak, a.peakKb);
        xmlPeak = std::max(xmlPeak, b.peakKb);
    }
    std::printf("%-10s %8s %8s %8s %8s %8s\n", "", "cpu s", "ratio", "min", "max", "peak MB");
    std::printf("%-10s %8.3f %8.2f %8.2f %8.2f %8.1f   (%ld files)\n", "einvoice",
                median(einvoiceCpu), median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), einvoicePeak / 1024.0, a.files);
    std::printf("%-10s %8.3f %8s %8s %8s %8.1f   (%ld files)\n", "xml", median(xmlCpu), "1", "", "",
                xmlPeak / 1024.0, b.files);
    return 0;
}
