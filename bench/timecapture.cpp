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
        if (run.run_type != Run::RT_Iteration || run.iterations == 0)
            continue;
        const double perIteration = run.real_accumulated_time / double(run.iterations);
        // With repetitions, the fastest is the one least disturbed by the rest of the machine.
        auto [it, inserted] = m_seconds.try_emplace(run.run_name.function_name, perIteration);
        if (!inserted)
            it->second = std::min(it->second, perIteration);
    }
}
