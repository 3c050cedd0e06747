#pragma once

#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <string>
#include <vector>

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

    const std::map<std::string, double> &seconds() const { return m_seconds; }
    // Each counter of the last run of each benchmark, as "Benchmark/arg counter".
    const std::map<std::string, double> &counters() const { return m_counters; }
    bool anyFailed() const { return m_anyFailed; }

private:
    std::map<std::string, double> m_seconds;
    std::map<std::string, double> m_counters;
    bool m_anyFailed = false;
};

// The middle one of times (the upper of the two middle ones of an even count); 0 for none.
double median(std::vector<double> times);
// The median of measured over the median of floor; 0 when floor has none.
double medianRatio(const std::vector<double> &measured, const std::vector<double> &floor);

// A benchmark timed by the wall clock, whose ratios take the fastest of its repetitions.
inline void measured(benchmark::internal::Benchmark *benchmark)
{
    benchmark->UseRealTime()->ComputeStatistics(TimeCapture::kFastestStatistic, TimeCapture::fastest);
}

// Runs the operations once a round each, in an order that turns from round to round, so that a
// machine busy in one stretch weighs on all of them, and gives each one's times in seconds. An
// operation returns false to end the measuring (it has said why through state).
template <std::size_t Count, class Operation>
std::array<std::vector<double>, Count> timesInTurn(benchmark::State &state, Operation operation)
{
    std::array<std::vector<double>, Count> times;
    std::size_t round = 0;
    for (auto _ : state) {
        double spent = 0;
        for (std::size_t i = 0; i < Count; ++i) {
            const std::size_t which = (round + i) % Count;
            const auto start = std::chrono::steady_clock::now();
            if (!operation(which))
                return times;
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            times[which].push_back(seconds);
            spent += seconds;
        }
        state.SetIterationTime(spent);
        ++round;
    }
    return times;
}
