// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A whole command timed from outside: its CPU time (user + system) and peak memory, read from
// wait4 when it ends, and the median of several such figures. Shared by the ratio benchmarks.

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

namespace bench {

struct MeasuredRun
{
    double cpuSeconds = 0;
    long peakKb = 0;
};

// Runs the command with its output thrown away; exits the benchmark (named `self` in messages)
// when it cannot be run or fails, naming it by `label`.
inline MeasuredRun runMeasured(const char *self, const std::vector<std::string> &command,
                               const std::string &label)
{
    std::vector<char *> argv;
    for (const std::string &a : command)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(stderr, "%s: fork: %s\n", self, std::strerror(errno));
        std::exit(1);
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        execv(argv[0], argv.data());
        std::fprintf(stderr, "%s: cannot run %s: %s\n", self, argv[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "%s: wait4: %s\n", self, std::strerror(errno));
            std::exit(1);
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: %s %s failed\n", self, command[0].c_str(), label.c_str());
        std::exit(1);
    }
    MeasuredRun run;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakKb = usage.ru_maxrss;
    return run;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Two commands timed in turn: one warming run of each (the page cache, the dynamic loader), then
// `runs` pairs, the order alternating so that neither always runs on a cooler machine.
struct PairedRuns
{
    std::vector<double> firstCpu, secondCpu;
    std::vector<double> ratios; // first / second, pair by pair
    long firstPeakKb = 0, secondPeakKb = 0;

    double minRatio() const { return *std::min_element(ratios.begin(), ratios.end()); }
    double maxRatio() const { return *std::max_element(ratios.begin(), ratios.end()); }
};

// runFirst and runSecond run their command once and return its MeasuredRun.
template<typename RunFirst, typename RunSecond>
PairedRuns runPaired(int runs, RunFirst &&runFirst, RunSecond &&runSecond)
{
    runFirst();
    runSecond();
    PairedRuns out;
    for (int r = 0; r < runs; ++r) {
        MeasuredRun a, b;
        if (r % 2) {
            b = runSecond();
            a = runFirst();
        } else {
            a = runFirst();
            b = runSecond();
        }
        out.firstCpu.push_back(a.cpuSeconds);
        out.secondCpu.push_back(b.cpuSeconds);
        out.ratios.push_back(b.cpuSeconds > 0 ? a.cpuSeconds / b.cpuSeconds : 0);
        out.firstPeakKb = std::max(out.firstPeakKb, a.peakKb);
        out.secondPeakKb = std::max(out.secondPeakKb, b.peakKb);
    }
    return out;
}

} // namespace bench
