#pragma once
// Runs the benchmarks of a program and prints, after Google Benchmark's own table,
// each program benchmark against its reference: the medians of their runs (of the
// repetitions when there are any, otherwise the one run) and their ratio, of the
// elapsed time and of the CPU time (on a shared machine the disk and the other
// programs stretch the first), with the machine's load average before and after,
// since the figures mean little without it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchratio {

struct Pair {
    const char* program;
    const char* reference;
};

inline std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            // The benchmark and its arguments ("BM_Search/3000"): runs of one function
            // with different arguments are pairs of their own.
            const std::string name =
                r.run_name.args.empty() ? r.run_name.function_name : r.run_name.function_name + "/" + r.run_name.args;
            const double unit = benchmark::GetTimeUnitMultiplier(r.time_unit) / 1e3;
            const double real = r.GetAdjustedRealTime() / unit, cpu = r.GetAdjustedCPUTime() / unit;
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") {
                    medians_[name] = real;
                    medians_["cpu:" + name] = cpu;
                }
            } else {
                times_[name].push_back(real);
                times_["cpu:" + name].push_back(cpu);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median time of a benchmark in milliseconds ("cpu:" before the name: its CPU
    // time); negative when it did not run.
    double median(const std::string& name) const
    {
        if (auto it = medians_.find(name); it != medians_.end()) return it->second;
        auto it = times_.find(name);
        if (it == times_.end() || it->second.empty()) return -1;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, std::vector<double>> times_;
};

// Runs what the command line selects and prints the ratios of the pairs that ran.
inline int Run(int argc, char** argv, const std::vector<Pair>& pairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::string before = loadAverage();
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nload average before: %s, after: %s\n", before.c_str(), loadAverage().c_str());
    std::printf("%-28s %-28s %12s %12s %7s %12s %12s %7s\n", "program", "reference", "program ms", "reference ms",
                "ratio", "program cpu", "ref. cpu", "ratio");
    for (const Pair& p : pairs) {
        const double a = reporter.median(p.program), b = reporter.median(p.reference);
        const double ca = reporter.median(std::string("cpu:") + p.program),
                     cb = reporter.median(std::string("cpu:") + p.reference);
        if (a < 0 || b <= 0) continue;
        std::printf("%-28s %-28s %12.6g %12.6g %7.2f %12.6g %12.6g %7.2f\n", p.program, p.reference, a, b, a / b, ca,
                    cb, cb > 0 ? ca / cb : 0.0);
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace benchratio
