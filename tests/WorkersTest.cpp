#include "platform/system/CpuQuota.h"
#include "platform/system/TWorkers.h"
#include "support/AddressSpaceLimit.h"

#include <gtest/gtest.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Sets the worker count for one test and puts the default back after it.
struct TWorkerCount {
    explicit TWorkerCount(int count) { TWorkers::SetCount(count); }
    ~TWorkerCount() { TWorkers::SetCount(0); }
};

struct TRange {
    std::size_t Begin, End;
    bool operator<(const TRange& other) const { return Begin < other.Begin; }
};

// The ranges ParallelFor hands out, in order of their start.
std::vector<TRange> RangesOf(std::size_t count, std::size_t grain)
{
    std::mutex lock;
    std::set<TRange> ranges;
    TWorkers::ParallelFor(count, grain, [&](std::size_t begin, std::size_t end) {
        std::lock_guard<std::mutex> hold(lock);
        ranges.insert({begin, end});
    });
    return {ranges.begin(), ranges.end()};
}

} // namespace

TEST(WorkersTest, ThreadCountTextsAreWholeNumbersFromOneToTheMaximum)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"1", 1}, {"16", 16}, {"1024", 1024}, {"0", std::nullopt}, {"-2", std::nullopt}, {"1025", std::nullopt},
        {"", std::nullopt}, {"4x", std::nullopt}, {" 4", std::nullopt}, {"+4", std::nullopt}, {"99999999999", std::nullopt}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TWorkers::ParseCount(text), expected) << '"' << text << '"';
}

TEST(WorkersTest, PartsCoverEveryIndexOnceAndKeepTheGrain)
{
    for (const int threads : {1, 3, 8}) {
        TWorkerCount count(threads);
        for (const auto& [items, grain] : {std::pair<std::size_t, std::size_t>{1, 1}, {1000, 7}, {100000, 1000}, {5, 100}}) {
            const auto ranges = RangesOf(items, grain);
            ASSERT_FALSE(ranges.empty());
            std::size_t next = 0;
            for (const auto& range : ranges) {
                EXPECT_EQ(range.Begin, next) << threads << " threads, " << items << " items";
                EXPECT_LT(range.Begin, range.End);
                next = range.End;
            }
            EXPECT_EQ(next, items);
        }
        EXPECT_TRUE(RangesOf(0, 10).empty());
    }
}

TEST(WorkersTest, OneThreadDoesEverythingOnTheCallerInOneCall)
{
    TWorkerCount count(1);
    EXPECT_EQ(TWorkers::Count(), 1);
    const auto caller = std::this_thread::get_id();
    int calls = 0;
    TWorkers::ParallelFor(100000, 10, [&](std::size_t begin, std::size_t end) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_EQ(begin, 0u);
        EXPECT_EQ(end, 100000u);
        EXPECT_EQ(TWorkers::Slot(), 0);
        ++calls;
    });
    EXPECT_EQ(calls, 1);
}

TEST(WorkersTest, PartsRunningAtOnceHaveSlotsOfTheirOwn)
{
    TWorkerCount count(4);
    ASSERT_EQ(TWorkers::Count(), 4);
    std::vector<std::atomic<int>> busy(4);
    std::atomic<bool> shared = false;
    std::atomic<bool> outOfRange = false;
    TWorkers::ParallelFor(4000, 1, [&](std::size_t, std::size_t) {
        const int slot = TWorkers::Slot();
        if (slot < 0 || slot >= 4) {
            outOfRange = true;
            return;
        }
        if (busy[slot].fetch_add(1) != 0)
            shared = true;
        busy[slot].fetch_sub(1);
    });
    EXPECT_FALSE(outOfRange);
    EXPECT_FALSE(shared);
}

// Waking a worker costs more than a small part gains, and on a busy machine the caller waits for
// every worker that took a part: a job wakes about one thread for every four parts.
TEST(WorkersTest, ASmallJobWakesNoMoreWorkersThanItHasParts)
{
    // The count is held to the CPUs the library runs on: 8 fit on the machines the tests run on.
    constexpr int Threads = 8;
    if (tbb::info::default_concurrency() < Threads)
        GTEST_SKIP() << "needs " << Threads << " CPUs";
    TWorkerCount count(Threads);
    ASSERT_EQ(TWorkers::Count(), Threads);
    // The slots of the arena a job runs in: the workers it may wake.
    const std::pair<std::size_t, int> cases[] = {{4, 4}, {5, 8}, {8, 8}, {9, 8}, {40, 8}};
    for (const auto& [parts, slots] : cases) {
        std::atomic<int> most = 0;
        TWorkers::ParallelFor(parts * 100, 100, [&](std::size_t, std::size_t) {
            most = std::max(most.load(), tbb::this_task_arena::max_concurrency());
        });
        EXPECT_EQ(most.load(), slots) << parts << " parts";
    }
}

TEST(WorkersTest, AnExceptionInAPartReachesTheCallerAfterThePartsStop)
{
    for (const int threads : {1, 4}) {
        TWorkerCount count(threads);
        EXPECT_THROW(TWorkers::ParallelFor(10000, 10,
                                           [](std::size_t begin, std::size_t end) {
                                               if (begin <= 5000 && 5000 < end)
                                                   throw std::runtime_error("part failed");
                                           }),
                     std::runtime_error);
    }
}

TEST(WorkersTest, TheDefaultFollowsTheAffinityMaskTheCpuQuotaAndTheEnvironment)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    EXPECT_EQ(TWorkers::AvailableProcessors(), std::min(CPU_COUNT(&set), CpuQuota::AllowedCpus().value_or(CPU_COUNT(&set))));
    // In a child limited to one CPU the default is one thread; ZAREL_THREADS overrides it.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set)) {
                CPU_SET(cpu, &one);
                break;
            }
        if (sched_setaffinity(0, sizeof(one), &one) != 0)
            _exit(10);
        unsetenv("ZAREL_THREADS");
        TWorkers::SetCount(0);
        if (TWorkers::AvailableProcessors() != 1 || TWorkers::Count() != 1)
            _exit(11);
        // More than the CPUs the thread library runs on would only make it complain.
        setenv("ZAREL_THREADS", "3", 1);
        TWorkers::SetCount(0);
        if (TWorkers::Count() != std::min(3, tbb::info::default_concurrency()))
            _exit(12);
        TWorkers::SetCount(1024);
        _exit(TWorkers::Count() == tbb::info::default_concurrency() ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    if (tbb::info::default_concurrency() >= 2) {
        setenv("ZAREL_THREADS", "2", 1);
        TWorkers::SetCount(0);
        EXPECT_EQ(TWorkers::Count(), 2) << "ZAREL_THREADS sets the count";
        unsetenv("ZAREL_THREADS");
        TWorkers::SetCount(0);
    }
}

TEST(WorkersTest, NoMoreThreadsThanTheMemoryLeftHasRoomFor)
{
    if (!AddressSpaceLimitsWork)
        GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
    // 40 MiB of room: an eighth of it is 5 MiB, room for two workers of 2 MiB beside the caller.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (!LimitAddressSpace(std::uint64_t{40} << 20))
            _exit(10);
        TWorkers::SetCount(16);
        const int limited = TWorkers::Count();
        TWorkers::SetCount(1);
        _exit(limited == 3 && TWorkers::Count() == 1 ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
