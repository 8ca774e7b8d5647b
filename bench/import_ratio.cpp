// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// How far the import is from the least a reader of the file must do. For each workbook it runs
// `KPXML_CLI read --summary WORKBOOK` and the floor program for its kind (xlsx_floor or xls_floor,
// beside this program) as whole processes, in turn, and prints per workbook the median CPU time
// (user + system) of each, the median of the pairwise ratios kpxml / floor and the peak memory.
// CPU time, and ratios of runs taken side by side: on a shared machine wall time says little.
//
//   import_ratio [-n RUNS] KPXML_CLI WORKBOOK...
//
// Make the workbooks with scripts/make_bench_workbooks.py; build in Release.

#include "measured_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bench::MeasuredRun runOnce(const std::vector<std::string> &command)
{
    return bench::runMeasured("import_ratio", command, command.back());
}

using bench::median;

bool endsWith(const std::string &s, const char *suffix)
{
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string besideThisProgram(const char *self, const char *name)
{
    const std::string path = self;
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1)) + name;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 11;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "-n") == 0) {
        runs = std::atoi(argv[2]);
        first = 3;
    }
    if (runs < 1 || argc - first < 2) {
        std::fprintf(stderr, "usage: import_ratio [-n RUNS] KPXML_CLI WORKBOOK...\n");
        return 2;
    }
    const std::string cli = argv[first];
    std::printf("%-22s %10s %10s %8s %8s %8s %11s %11s\n", "workbook", "kpxml s", "floor s",
                "ratio", "min", "max", "kpxml MB", "floor MB");
    for (int i = first + 1; i < argc; ++i) {
        const std::string workbook = argv[i];
        const char *floorName = endsWith(workbook, ".xlsx") ? "xlsx_floor" : "xls_floor";
        const std::vector<std::string> kpxml = {cli, "read", "--summary", workbook};
        const std::vector<std::string> floor = {besideThisProgram(argv[0], floorName), workbook};
        const bench::PairedRuns t = bench::runPaired(
            runs, [&] { return runOnce(kpxml); }, [&] { return runOnce(floor); });
        const std::string name = workbook.substr(workbook.rfind('/') + 1);
        std::printf("%-22s %10.3f %10.3f %8.2f %8.2f %8.2f %11.1f %11.1f\n", name.c_str(),
                    median(t.firstCpu), median(t.secondCpu), median(t.ratios), t.minRatio(),
                    t.maxRatio(), t.firstPeakKb / 1024.0, t.secondPeakKb / 1024.0);
        std::fflush(stdout);
    }
    return 0;
}
