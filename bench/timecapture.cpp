/*
 * Passes each batch of runs on to the console reporter, then keeps the smallest time in seconds
 * and the counters by function name, and whether a run failed. The maps grow over successive
 * ReportRuns calls. The free functions reduce lists of times to a median or a ratio of medians,
 * with 0 for no result.
 */
#include "bench/timecapture.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

TimeCapture::TimeCapture() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

void TimeCapture::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        if (run.error_occurred) {
            m_anyFailed = true;
            continue;
        }
        // A single run, or over repetitions their fastest: the one least disturbed by the rest of
        // the machine.
        const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == kFastestStatistic;
        if (run.run_type != Run::RT_Iteration && !fastest)
            continue;
        for (const auto &[name, counter] : run.counters)
            m_counters[run.run_name.function_name + " " + name] = counter.value;
        // The multiplier is the number of units in a second, so 5 ms becomes 5 / 1000 = 0.005.
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        auto [it, inserted] = m_seconds.try_emplace(run.run_name.function_name, seconds);
        if (!inserted)
            it->second = std::min(it->second, seconds);
    }
}

double TimeCapture::fastest(const std::vector<double> &times)
{
    return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}

double median(std::vector<double> times)
{
    if (times.empty())
        return 0;
    const auto middle = times.begin() + std::ptrdiff_t(times.size() / 2);
    // Only middle is sure to hold its sorted value: {4, 1, 3, 2} has middle at index 2, which
    // gives 3.
    std::nth_element(times.begin(), middle, times.end());
    return *middle;
}

double medianRatio(const std::vector<double> &measured, const std::vector<double> &floor)
{
    const double floorTime = median(floor);
    return floorTime > 0 ? median(measured) / floorTime : 0;
}
