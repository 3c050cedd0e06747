#include <QApplication>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "bench/fixturefolder.h"
#include "bench/processbenchmarks.h"
#include "bench/storagebenchmarks.h"
#include "bench/syncbenchmarks.h"
#include "bench/timecapture.h"
#include "bench/windowbenchmarks.h"

namespace {

struct Ratio
{
    const char *label;
    const char *measured;
    const char *floor;
};

// ReadBytes is read() into a reused page-aligned buffer sized by fstat; ReadAndFind is those bytes
// for every file the search reads and one pass finding both quoted texts, with AVX2 where the
// processor has it (ReadAndFindSse2 the same pass with SSE2); SearchLists is the search repeated in
// one process, SearchFirst the first search of a process, SearchClick a click on Search in the
// shown search window until its hits are drawn, WindowStart the program or a bare window started
// until its first frame; SaveBytes is the finished
// bytes through the same atomic save; SaveByHand reads a list and saves it back with the save's
// system calls alone; SaveKept and SaveUnkept are a list's bytes saved with the replaced version
// kept and without. The floors' own growth is printed beside the measured one: a file or a folder
// that no longer fits the processor's caches costs more per byte, floor or not.
constexpr Ratio kRatios[] = {
    {"SearchLists/floor", "SearchLists/100", "ReadAndFind/100"},
    {"SearchLists/sse2-floor", "SearchLists/100", "ReadAndFindSse2/100"},
    {"SearchFirst/floor", "SearchFirst/100", "ReadAndFind/100"},
    {"SearchClick/floor", "SearchClick/100", "ReadAndFind/100"},
    {"WindowStart/bare", "WindowStart/quorvane", "WindowStart/bare"},
    {"SearchFirst/sse2-floor", "SearchFirst/100", "ReadAndFindSse2/100"},
    {"SearchLists/100-vs-10", "SearchLists/100", "SearchLists/10"},
    {"ReadAndFind/100-vs-10", "ReadAndFind/100", "ReadAndFind/10"},
    {"ReadListFile/floor", "ReadListFile/1x", "ReadBytes/1x"},
    {"ReadListFile/10x-floor", "ReadListFile/10x", "ReadBytes/10x"},
    {"ReadListFile/100x-floor", "ReadListFile/100x", "ReadBytes/100x"},
    {"ReadListFile/1000x-floor", "ReadListFile/1000x", "ReadBytes/1000x"},
    {"ReadListFile/1000x-vs-100x", "ReadListFile/1000x", "ReadListFile/100x"},
    {"ReadBytes/1000x-vs-100x", "ReadBytes/1000x", "ReadBytes/100x"},
    {"WriteListFile/floor", "WriteListFile/1x", "SaveBytes/1x"},
    {"SaveList/disk-floor", "SaveList/disk", "SaveByHand/disk"},
    {"AddAlias/disk-floor", "AddAlias/disk", "SaveByHand/disk"},
    {"SaveList/tmpfs-floor", "SaveList/tmpfs", "SaveByHand/tmpfs"},
    {"AddAlias/tmpfs-floor", "AddAlias/tmpfs", "SaveByHand/tmpfs"},
    {"CliSearch/grep", "CliSearch/100", "GrepSearch/100"},
    {"CliExport/vobject", "CliExport/5000", "VobjectParse/5000"},
    {"CliImport/vobject", "CliImport/5000", "VobjectParse/5000"},
    {"KeepVersion/disk", "SaveKept/disk", "SaveUnkept/disk"},
    {"KeepVersion/tmpfs", "SaveKept/tmpfs", "SaveUnkept/tmpfs"},
    {"SyncAll/floor", "SyncAll/unchanged", "ReadAndList/100"},
    {"SyncAll/stat-floor", "SyncAll/unchanged", "ReadAndStat/100"},
    {"CliSyncAll/floor", "CliSyncAll/100", "SyncFloor/100"},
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

// The ratios that a benchmark measured itself, by taking its operations in turn, and the program's
// peak memory at its first frame against the bare window's.
void printInTurn(const std::map<std::string, double> &counters)
{
    for (const auto &[name, value] : counters) {
        if (name.rfind("InTurn/", 0) == 0)
            std::printf("ratio %s: %.2f\n", name.c_str(), value);
    }
    const auto program = counters.find("WindowStart/quorvane peak KiB");
    const auto bare = counters.find("WindowStart/bare peak KiB");
    if (program != counters.end() && bare != counters.end() && bare->second > 0)
        std::printf("ratio WindowStart/bare-memory: %.2f\n", program->second / bare->second);
}

} // namespace

int main(int argc, char **argv)
{
    // quorvane-bench --sync-fixture DIR: the synced lists of the sync benchmarks, made and kept.
    if (argc == 3 && std::string(argv[1]) == "--sync-fixture") {
        try {
            makeSyncFixture(FixtureFolder({1}), QString::fromLocal8Bit(argv[2]));
            return 0;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "quorvane-bench: %s\n", error.what());
            return 1;
        }
    }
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
    // The window benchmarks draw off screen, on any machine, with or without a display.
    int qtArgc = 3;
    char platformFlag[] = "-platform";
    char platform[] = "offscreen";
    char *qtArgv[] = {argv[0], platformFlag, platform, nullptr};
    const QApplication application(qtArgc, qtArgv);
    try {
        const FixtureFolder fixtures(kScales);
        registerStorageBenchmarks(fixtures);
        registerProcessBenchmarks(fixtures);
        registerSyncBenchmarks(fixtures);
        registerWindowBenchmarks(fixtures);
        TimeCapture reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        std::fflush(stdout);
        printRatios(reporter.seconds());
        printInTurn(reporter.counters());
        return reporter.anyFailed() ? 1 : 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "quorvane-bench: %s\n", error.what());
        return 1;
    }
}
