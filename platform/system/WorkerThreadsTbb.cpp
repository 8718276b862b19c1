#include "WorkerThreads.h"

#include "MemoryBudget.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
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

// How long starting workers waits for every one of them: the threads are made at once, and a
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

// Whether this thread is running a part handed out by Run.
thread_local bool InPart = false;

// Marks the thread as running a part while it lives, a part that throws included.
struct TInPart {
    TInPart() { InPart = true; }
    ~TInPart() { InPart = false; }
    TInPart(const TInPart&) = delete;
    TInPart& operator=(const TInPart&) = delete;
};

// The arenas for one count: one for each power of two below it, from two, and one with every
// slot. They share one set of workers, started as the jobs need them: no thread is started
// before a job is worth it, and then no more than its arena's slots.
struct TArenas {
    int Count = 0;
    std::vector<int> Slots;
    std::vector<std::unique_ptr<tbb::task_arena>> BySize;
    // How many arenas, from the smallest, have their workers running.
    std::size_t Running = 0;
};

// The arenas, made after the workers' stack size is set and so put away before it.
TArenas& Arenas()
{
    static tbb::global_control stack(tbb::global_control::thread_stack_size, WorkerStackBytes);
    static TArenas arenas;
    return arenas;
}

// The arenas' count and the threads running for it; kept apart from the arenas so that asking
// makes no arena.
int RunningCount = 0;
int RunningThreads = 1;

// The arenas for a count, made on first use and again when the count changes.
TArenas& ArenasFor(int count)
{
    TArenas& arenas = Arenas();
    if (arenas.Count != count) {
#if defined(__GLIBC__)
        // Each thread's first allocation would reserve an allocator arena of its own, tens of
        // megabytes of address space the memory check counts as taken. The parts allocate
        // nothing, so one arena serves all.
        mallopt(M_ARENA_MAX, 1);
#endif
        arenas = {};
        for (int slots = 2; slots < count; slots *= 2)
            arenas.Slots.push_back(slots);
        arenas.Slots.push_back(count);
        for (const int slots : arenas.Slots)
            arenas.BySize.push_back(std::make_unique<tbb::task_arena>(slots));
        arenas.Count = count;
        RunningCount = count;
        RunningThreads = 1;
    }
    return arenas;
}

// The arena for a job worth that many threads: the smallest with a slot for each, its workers
// started first if they are not running yet and the memory left has room for them, else the
// largest whose workers are running. A job wakes no more workers than it has work for, and so
// waits on no more of them when the machine is busy and a worker is not run at once.
tbb::task_arena* Arena(int count, int threads)
{
    TArenas& arenas = ArenasFor(count);
    std::size_t level = 0;
    while (level + 1 < arenas.Slots.size() && arenas.Slots[level] < threads)
        ++level;
    while (level >= arenas.Running) {
        if (ThreadsThatFit(arenas.Slots[level]) == arenas.Slots[level]) {
            StartWorkers(*arenas.BySize[level], arenas.Slots[level]);
            arenas.Running = level + 1;
            RunningThreads = arenas.Slots[level];
            break;
        }
        if (level == 0)
            return nullptr;
        --level;
    }
    return arenas.BySize[level].get();
}

} // namespace

int WorkerThreads::Usable(int wanted)
{
    // Asking the library or the memory now would cost every run, most of which start no thread:
    // the room is checked when workers are started.
    return std::max(1, wanted);
}

bool WorkerThreads::InsideJob()
{
    return InPart;
}

int WorkerThreads::CurrentSlot()
{
    const int slot = tbb::this_task_arena::current_thread_index();
    return slot < 0 ? 0 : slot;
}

int WorkerThreads::Running(int count)
{
    return RunningCount == count ? RunningThreads : 1;
}

void WorkerThreads::Run(int threads, int count, std::size_t first, std::size_t last, std::size_t grain,
                        const TWorkers::TBody& body)
{
    tbb::task_arena* arena = Arena(count, threads);
    if (!arena) {
        body(first, last);
        return;
    }
    // One part at a time, so that every range but the last is grain long, and a worker the
    // system stops for a while holds up no more than the part it took.
    const std::size_t parts = (last - first + grain - 1) / grain;
    arena->execute([&] {
        tbb::parallel_for(
            std::size_t{0}, parts, std::size_t{1},
            [&](std::size_t part) {
                const TInPart marked;
                body(first + part * grain, std::min(last, first + (part + 1) * grain));
            },
            tbb::simple_partitioner{});
    });
}
