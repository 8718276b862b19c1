/*
 * Sizes a job's thread count from its expected time, and keeps one cost per loop type, each new
 * measurement replacing the last.
 */
#include "JobSplit.h"

#include <algorithm>

int JobSplit::ThreadsWorth(std::chrono::nanoseconds work, std::size_t parts, int count, int running)
{
    // A zero or negative count becomes 1 before the cast, which would otherwise wrap it to a huge
    // number.
    const auto most = std::min(parts, static_cast<std::size_t>(std::max(count, 1)));
    const auto warm = std::min(most, static_cast<std::size_t>(work / WorkPerThread));
    if (warm < 2 || (running == 1 && work < WorkToStartWorkers))
        return 1;
    if (warm <= static_cast<std::size_t>(running))
        return static_cast<int>(warm);
    // With 100 microseconds, 3 running and 8 allowed, warm is 4 but started only 2, so the 3
    // running are used.
    const auto started = std::min(warm, static_cast<std::size_t>(work / WorkPerStartedThread));
    return static_cast<int>(std::max(started, static_cast<std::size_t>(running)));
}

std::optional<double> JobSplit::TItemCosts::Find(const std::type_info& loop) const
{
    for (const TEntry& entry : Entries)
        if (entry.Loop == &loop)
            return entry.Nanoseconds;
    return std::nullopt;
}

void JobSplit::TItemCosts::Note(const std::type_info& loop, double nanoseconds)
{
    for (TEntry& entry : Entries)
        if (entry.Loop == &loop) {
            entry.Nanoseconds = nanoseconds;
            return;
        }
    Entries.push_back({&loop, nanoseconds});
}
