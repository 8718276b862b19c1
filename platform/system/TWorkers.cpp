#include "TWorkers.h"

#include "CpuQuota.h"
#include "MemoryBudget.h"
#include "PrintableText.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

int ChosenCount = 0; // 0: not chosen yet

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

// As many of the wanted threads as the thread library runs at once, and as memory has room for.
// The library runs no more than its CPUs anyway, and asked for more it says so on standard error.
int UsableThreads(int wanted)
{
    if (wanted <= 1)
        return 1;
    return ThreadsThatFit(std::min(wanted, std::max(1, tbb::info::default_concurrency())));
}

int DefaultCount()
{
    if (const char* text = std::getenv(TWorkers::SettingName)) {
        // A value that is no count is left to the callers that check it: zarel-render refuses
        // it, the window names it.
        if (const auto count = TWorkers::ParseCount(text))
            return *count;
    }
    return TWorkers::AvailableProcessors();
}

// Fewer parts than this run on the calling thread alone.
constexpr std::size_t MinParts = 4;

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

int TWorkers::Count()
{
    if (ChosenCount == 0)
        ChosenCount = UsableThreads(DefaultCount());
    return ChosenCount;
}

int TWorkers::Slot()
{
    const int slot = tbb::this_task_arena::current_thread_index();
    return slot < 0 ? 0 : slot;
}

void TWorkers::SetCount(int count)
{
    ChosenCount = count == 0 ? 0 : UsableThreads(std::clamp(count, 1, MaxCount));
}

int TWorkers::AvailableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int count = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
    if (const auto allowed = CpuQuota::AllowedCpus())
        count = std::min(count, *allowed);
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

std::optional<std::string> TWorkers::CountProblem(std::string_view name, std::string_view text)
{
    if (ParseCount(text))
        return std::nullopt;
    return std::string(name) + " needs a whole number from 1 to " + std::to_string(MaxCount) + ", not "
        + QuotedText(text);
}

std::optional<std::string> TWorkers::SettingProblem()
{
    const char* text = std::getenv(SettingName);
    return text ? CountProblem(SettingName, text) : std::nullopt;
}

void TWorkers::ParallelFor(std::size_t count, std::size_t grain, const TBody& body)
{
    if (count == 0)
        return;
    grain = std::max<std::size_t>(grain, 1);
    const int threads = Count();
    // Waking the workers costs more than a few parts gain.
    if (threads == 1 || count < MinParts * grain) {
        body(0, count);
        return;
    }
    Arena(threads, count / grain).execute([&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, grain),
                          [&](const tbb::blocked_range<std::size_t>& range) { body(range.begin(), range.end()); });
    });
}
