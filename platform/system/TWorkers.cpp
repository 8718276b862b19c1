#include "TWorkers.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>

namespace {

int ChosenCount = 0; // 0: not chosen yet

int DefaultCount()
{
    if (const char* text = std::getenv("ZAREL_THREADS")) {
        // A value that is no count is left to the caller that checks it (zarel-render does).
        if (const auto count = TWorkers::ParseCount(text))
            return *count;
    }
    return TWorkers::AvailableProcessors();
}

// The arena with the chosen number of slots, made on first use and again when the count changes.
tbb::task_arena& Arena(int count)
{
    static std::unique_ptr<tbb::task_arena> arena;
    if (!arena || arena->max_concurrency() != count)
        arena = std::make_unique<tbb::task_arena>(count);
    return *arena;
}

} // namespace

int TWorkers::Count()
{
    if (ChosenCount == 0)
        ChosenCount = DefaultCount();
    return ChosenCount;
}

void TWorkers::SetCount(int count)
{
    ChosenCount = std::clamp(count, 0, MaxCount);
}

int TWorkers::AvailableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int count = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::max(1, count);
}

std::optional<int> TWorkers::ParseCount(std::string_view text)
{
    int count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || count < 1 || count > MaxCount)
        return std::nullopt;
    return count;
}

void TWorkers::ParallelFor(std::size_t count, std::size_t grain, const TBody& body)
{
    if (count == 0)
        return;
    grain = std::max<std::size_t>(grain, 1);
    const int threads = Count();
    if (threads == 1 || count <= grain) {
        body(0, count);
        return;
    }
    Arena(threads).execute([&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, grain),
                          [&](const tbb::blocked_range<std::size_t>& range) { body(range.begin(), range.end()); });
    });
}
