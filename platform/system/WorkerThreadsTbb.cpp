#include "WorkerThreads.h"

#include "MemoryBudget.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The parts need little stack; a small one keeps the threads' address space small.
constexpr std::size_t WorkerStackBytes = std::size_t{1} << 20;
// Address space a worker takes: its stack, its guard page, its thread-local data.
constexpr std::uint64_t WorkerBytes = 2 * WorkerStackBytes;
// The workers may take this fraction of the memory the process can still get.
constexpr std::uint64_t WorkerShareDivisor = 8;

// As many of the wanted threads as the memory left has room for, the calling thread always.
int ThreadsThatFit(int wanted)
{
    if (wanted <= 1)
        return 1;
    const std::uint64_t room = MemoryBudget::AvailableBytes();
    if (room == MemoryBudget::Unlimited)
        return wanted;
    const std::uint64_t workers = room / WorkerShareDivisor / WorkerBytes;
    return static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(wanted), 1 + workers));
}

// How long the first use waits for every worker to start: the threads are made at once, and a
// busy machine may only be slow to run them.
constexpr std::chrono::milliseconds WorkerStartWait{20};

// Starts the arena's workers at once, while the room for them was just checked: the system
// refusing a thread later, when a step has taken that room, would end the process.
void StartWorkers(tbb::task_arena& arena, int count)
{
    std::atomic<int> arrived = 0;
    const auto deadline = std::chrono::steady_clock::now() + WorkerStartWait;
    arena.execute([&] {
        tbb::parallel_for(
            0, count, 1,
            [&](int) {
                arrived.fetch_add(1);
                while (arrived.load() < count && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            },
            tbb::simple_partitioner{});
    });
}

// The arenas for one count: the first with every slot, each next with half as many, down to two.
// They share one set of workers, started once with the first.
struct TArenas {
    int Count = 0;
    std::vector<int> Slots;
    std::vector<std::unique_ptr<tbb::task_arena>> BySize;
};

// The arena for a job of that many parts: the smallest with a slot for each part, or the largest.
// A job wakes no more workers than it has parts, and so waits on no more of them when the machine
// is busy and a worker is not run at once. All are made on first use and again when the count changes.
tbb::task_arena& Arena(int count, std::size_t parts)
{
    static tbb::global_control stack(tbb::global_control::thread_stack_size, WorkerStackBytes);
    static TArenas arenas;
    if (arenas.Count != count) {
#if defined(__GLIBC__)
        // Each thread's first allocation would reserve an allocator arena of its own, tens of
        // megabytes of address space the memory check counts as taken. The parts allocate
        // nothing, so one arena serves all.
        mallopt(M_ARENA_MAX, 1);
#endif
        arenas = {};
        for (int slots = count; slots >= 2; slots /= 2) {
            arenas.Slots.push_back(slots);
            arenas.BySize.push_back(std::make_unique<tbb::task_arena>(slots));
        }
        arenas.Count = count;
        StartWorkers(*arenas.BySize.front(), count);
    }
    std::size_t level = 0;
    while (level + 1 < arenas.Slots.size() && static_cast<std::size_t>(arenas.Slots[level + 1]) >= parts)
        ++level;
    return *arenas.BySize[level];
}

} // namespace

int WorkerThreads::Usable(int wanted)
{
    if (wanted <= 1)
        return 1;
    // The library runs no more than its CPUs anyway, and asked for more it says so on standard error.
    return ThreadsThatFit(std::min(wanted, std::max(1, tbb::info::default_concurrency())));
}

int WorkerThreads::CurrentSlot()
{
    const int slot = tbb::this_task_arena::current_thread_index();
    return slot < 0 ? 0 : slot;
}

void WorkerThreads::Run(int threads, std::size_t count, std::size_t grain, const TWorkers::TBody& body)
{
    Arena(threads, count / grain).execute([&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, grain),
                          [&](const tbb::blocked_range<std::size_t>& range) { body(range.begin(), range.end()); });
    });
}
