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

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run
{
    double cpuSeconds = 0;
    long peakKb = 0;
};

// Runs the command with its output thrown away; exits the benchmark when it fails.
Run runOnce(const std::vector<std::string> &command)
{
    std::vector<char *> argv;
    for (const std::string &a : command)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("import_ratio: fork");
        std::exit(1);
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        execv(argv[0], argv.data());
        std::fprintf(stderr, "import_ratio: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("import_ratio: wait4");
            std::exit(1);
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "import_ratio: %s %s failed\n", command[0].c_str(),
                     command.back().c_str());
        std::exit(1);
    }
    Run run;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakKb = usage.ru_maxrss;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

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
        runOnce(kpxml); // warm the page cache and the dynamic loader
        runOnce(floor);
        std::vector<double> kpxmlCpu, floorCpu, ratios;
        long kpxmlPeak = 0, floorPeak = 0;
        for (int r = 0; r < runs; ++r) {
            // Alternate which goes first, so that neither always runs on a cooler machine.
            Run a, b;
            if (r % 2) {
                b = runOnce(floor);
                a = runOnce(kpxml);
            } else {
                a = runOnce(kpxml);
                b = runOnce(floor);
            }
            kpxmlCpu.push_back(a.cpuSeconds);
            floorCpu.push_back(b.cpuSeconds);
            ratios.push_back(b.cpuSeconds > 0 ? a.cpuSeconds / b.cpuSeconds : 0);
            kpxmlPeak = std::max(kpxmlPeak, a.peakKb);
            floorPeak = std::max(floorPeak, b.peakKb);
        }
        const std::string name = workbook.substr(workbook.rfind('/') + 1);
        std::printf("%-22s %10.3f %10.3f %8.2f %8.2f %8.2f %11.1f %11.1f\n", name.c_str(),
                    median(kpxmlCpu), median(floorCpu), median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()), kpxmlPeak / 1024.0,
                    floorPeak / 1024.0);
        std::fflush(stdout);
    }
    return 0;
}
