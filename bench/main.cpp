#include <benchmark/benchmark.h>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "bench/fixturefolder.h"
#include "bench/storagebenchmarks.h"
#include "bench/timecapture.h"

namespace {

struct Ratio
{
    const char *label;
    const char *measured;
    const char *floor;
};

// readBytes is open + readAll, as the reader reads; SaveBytes is the finished bytes through the
// same atomic save; ReadAndScan reads every file the search reads and scans it with memmem.
constexpr Ratio kRatios[] = {
    {"SearchLists/floor", "SearchLists", "ReadAndScan"},
    {"ReadListFile/floor", "ReadListFile/1x", "ReadBytes/1x"},
    {"ReadListFile/10x-floor", "ReadListFile/10x", "ReadBytes/10x"},
    {"ReadListFile/100x-floor", "ReadListFile/100x", "ReadBytes/100x"},
    {"ReadListFile/100x-vs-1x", "ReadListFile/100x", "ReadListFile/1x"},
    {"WriteListFile/floor", "WriteListFile/1x", "SaveBytes/1x"},
};

// A ratio whose benchmarks were filtered out is left out.
void printRatios(const std::map<std::string, double> &seconds)
{
    for (const Ratio &ratio : kRatios) {
        const auto measured = seconds.find(ratio.measured);
        const auto floor = seconds.find(ratio.floor);
        if (measured == seconds.end() || floor == seconds.end() || floor->second <= 0)
            continue;
        std::printf("ratio %s: %.2f\n", ratio.label, measured->second / floor->second);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Repetitions in random order give a benchmark and its floor the same share of whatever else
    // the machine does; flags given on the command line come later and win.
    std::vector<char *> args{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                              "--benchmark_display_aggregates_only=true"};
    for (std::string &flag : defaults)
        args.push_back(flag.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    try {
        const FixtureFolder fixtures(kScales);
        registerStorageBenchmarks(fixtures);
        TimeCapture reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        std::fflush(stdout);
        printRatios(reporter.seconds());
        return reporter.anyFailed() ? 1 : 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "quorvane-bench: %s\n", error.what());
        return 1;
    }
}
