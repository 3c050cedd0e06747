#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>

// Prints as the console reporter does and keeps each benchmark's fastest real time per iteration,
// in seconds, for the ratios printed after the run.
class TimeCapture : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, so that captured output stays plain text.
    TimeCapture();

    void ReportRuns(const std::vector<Run> &runs) override;

    // The statistic over repetitions that the ratios use; every benchmark computes it.
    static constexpr const char *kFastestStatistic = "fastest";
    static double fastest(const std::vector<double> &times);
    // The median of times, for the benchmarks that take their operations in turn; 0 for none.
    static double median(std::vector<double> times);

    const std::map<std::string, double> &seconds() const { return m_seconds; }
    // Each counter of the last run of each benchmark, as "Benchmark/arg counter".
    const std::map<std::string, double> &counters() const { return m_counters; }
    bool anyFailed() const { return m_anyFailed; }

private:
    std::map<std::string, double> m_seconds;
    std::map<std::string, double> m_counters;
    bool m_anyFailed = false;
};
