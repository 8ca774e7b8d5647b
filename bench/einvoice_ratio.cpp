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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

long filesUnder(const fs::path &root)
{
    long n = 0;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        n += entry.is_regular_file() ? 1 : 0;
    return n;
}

// Runs the command with `--root` a new folder, its output thrown away, and counts the files it
// wrote into `files`; exits the benchmark when it fails.
bench::MeasuredRun runOnce(std::vector<std::string> command, long &files)
{
    char folder[] = "/tmp/einvoice_ratio.XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("einvoice_ratio: mkdtemp");
        std::exit(1);
    }
    command.push_back("--root");
    command.push_back(folder);
    const bench::MeasuredRun run = bench::runMeasured("einvoice_ratio", command, command[3]);
    files = filesUnder(folder);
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
    long einvoiceFiles = 0, xmlFiles = 0;
    const bench::PairedRuns t = bench::runPaired(
        runs, [&] { return runOnce(einvoice, einvoiceFiles); },
        [&] { return runOnce(xml, xmlFiles); });
    std::printf("%-10s %8s %8s %8s %8s %8s\n", "", "cpu s", "ratio", "min", "max", "peak MB");
    std::printf("%-10s %8.3f %8.2f %8.2f %8.2f %8.1f   (%ld files)\n", "einvoice",
                median(t.firstCpu), median(t.ratios), t.minRatio(), t.maxRatio(),
                t.firstPeakKb / 1024.0, einvoiceFiles);
    std::printf("%-10s %8.3f %8s %8s %8s %8.1f   (%ld files)\n", "xml", median(t.secondCpu), "1",
                "", "", t.secondPeakKb / 1024.0, xmlFiles);
    return 0;
}
