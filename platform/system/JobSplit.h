#pragma once
// Whether a job is worth more threads than the caller, from what its work is expected to take: a
// loop's items cost about the same from one job to the next, and the construction meets each loop
// small before it meets it large, so the cost per item measured on the caller the last time the
// loop ran alone foretells the next job. A job too small to pay for waking workers (and, the
// first time, for starting them) never leaves the caller, and no thread is started for it.

#include <chrono>
#include <cstddef>
#include <optional>
#include <typeinfo>
#include <vector>

namespace JobSplit {

// Work each running thread must be given for its waking and joining to pay, on a machine not busy.
constexpr std::chrono::microseconds WorkPerThread{25};
// Work that pays for starting the first worker, which costs the most: about 1.1 ms here in
// zarel-render, whose threads module brings oneTBB and the shared C++ runtime with it.
constexpr std::chrono::microseconds WorkToStartWorkers{3000};
// Work each thread must be given for starting it to pay as well (0.04 to 0.1 ms each, here).
constexpr std::chrono::microseconds WorkPerStartedThread{50};

// The work a loop not met before does on the caller before its cost is judged: one small part's
// time, a cache miss or a page fault in it, would mislead.
constexpr std::chrono::microseconds WorkToJudge{50};

// The threads, caller included, that work split in parts is worth when running threads are
// running: 1 while it would be over sooner on the caller alone, never more than count or the
// parts, and more than are running only for work that pays for starting them.
int ThreadsWorth(std::chrono::nanoseconds work, std::size_t parts, int count, int running);

// The nanoseconds an item of each loop took the last time the loop ran on the caller alone, the
// loop known by the type of its body. Types are told apart by the address of their type_info:
// comparing the names would compare strings on every miss, for every job; a type with two such
// objects (across shared libraries) only gets two entries.
class TItemCosts {
public:
    std::optional<double> Find(const std::type_info& loop) const;
    void Note(const std::type_info& loop, double nanoseconds);

private:
    struct TEntry {
        const std::type_info* Loop;
        double Nanoseconds;
    };
    std::vector<TEntry> Entries;
};

} // namespace JobSplit
