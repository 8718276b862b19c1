#pragma once
// Parts of a job that keep their thread busy on its own CPU time, so that a job of them is worth
// workers whatever else the machine does: the first workers are judged by the caller's CPU time.

#include "platform/system/JobSplit.h"

#include <time.h>

#include <algorithm>
#include <chrono>

// The CPU time the calling thread has had.
inline std::chrono::nanoseconds ThreadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Keeps the calling thread busy for at least that much of its own CPU time (and so of wall time).
inline void Spin(std::chrono::microseconds time)
{
    const auto end = ThreadCpuTime() + time;
    while (ThreadCpuTime() < end) {
    }
}

// A part's time that makes a job of a few dozen parts worth every thread, started or not.
inline constexpr auto BusyPart = std::max(JobSplit::WorkPerStartedThread, JobSplit::WorkToStartWorkers / 10);
