#include "platform/system/CpuQuota.h"
#include "platform/system/JobSplit.h"
#include "platform/system/TWorkers.h"
#include "support/AddressSpaceLimit.h"
#include "support/BusyParts.h"
#include "support/ChildProcess.h"
#include "support/CpuMask.h"

#include <gtest/gtest.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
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

// The ranges ParallelFor hands out, in order of their start, each part taking at least spin.
std::vector<TRange> RangesOf(std::size_t count, std::size_t grain, std::chrono::microseconds spin)
{
    std::mutex lock;
    std::set<TRange> ranges;
    TWorkers::ParallelFor(count, grain, [&](std::size_t begin, std::size_t end) {
        Spin(spin);
        std::lock_guard<std::mutex> hold(lock);
        ranges.insert({begin, end});
    });
    return {ranges.begin(), ranges.end()};
}

// The threads of this process.
std::size_t ThreadsRunning()
{
    const std::filesystem::path tasks = "/proc/self/task";
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(tasks), {}));
}

// The CPUs this process may run on.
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
    // Cheap parts stay on the caller; busy ones are spread over the threads.
    for (const int threads : {1, 3, 8}) {
        TWorkerCount count(threads);
        for (const auto spin : {std::chrono::microseconds{0}, std::chrono::microseconds{BusyPart}}) {
            for (const auto& [items, grain] : {std::pair<std::size_t, std::size_t>{1, 1}, {1000, 37}, {100000, 4000}, {5, 100}}) {
                const auto ranges = RangesOf(items, grain, spin);
                ASSERT_FALSE(ranges.empty());
                std::size_t next = 0;
                for (const auto& range : ranges) {
                    EXPECT_EQ(range.Begin, next) << threads << " threads, " << items << " items";
                    EXPECT_LT(range.Begin, range.End);
                    EXPECT_TRUE(range.End - range.Begin >= grain || range.End == items);
                    next = range.End;
                }
                EXPECT_EQ(next, items);
            }
            EXPECT_TRUE(RangesOf(0, 10, spin).empty());
        }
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
    // The count is held to the CPUs the process may use.
    TWorkerCount count(4);
    const int threads = TWorkers::Count();
    ASSERT_EQ(threads, std::min(4, CpusInMask()));
    std::vector<std::atomic<int>> busy(4);
    std::atomic<bool> shared = false;
    std::atomic<bool> outOfRange = false;
    TWorkers::ParallelFor(40, 1, [&](std::size_t, std::size_t) {
        Spin(BusyPart);
        const int slot = TWorkers::Slot();
        if (slot < 0 || slot >= threads) {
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

TEST(WorkersTest, ThreadsGoOnlyToWorkThatPaysForThem)
{
    using std::chrono::microseconds;
    const int most = 15;
    struct TCase {
        microseconds Work;
        std::size_t Parts;
        int Running;
        int Threads;
    };
    const auto start = JobSplit::WorkToStartWorkers;
    const auto started = JobSplit::WorkPerStartedThread;
    const auto warm = JobSplit::WorkPerThread;
    const TCase cases[] = {
        // None running: only work that pays for starting the first starts any.
        {start - microseconds{1}, 1000, 1, 1},
        {start, 1000, 1, static_cast<int>(std::min<long>(most, start / started))},
        {start * 100, 1000, 1, most},
        {start * 100, 3, 1, 3},
        {start * 100, 1, 1, 1},
        // Some running: they are worth waking for less, more are started only as that pays.
        {warm * 2 - microseconds{1}, 1000, 8, 1},
        {warm * 2, 1000, 8, 2},
        {warm * 8, 1000, 8, 8},
        {warm * 12, 1000, 8, 8},
        {started * 12, 1000, 8, 12},
        {started * 12, 5, 8, 5},
    };
    for (const TCase& job : cases)
        EXPECT_EQ(JobSplit::ThreadsWorth(job.Work, job.Parts, most, job.Running), job.Threads)
            << job.Work.count() << " us in " << job.Parts << " parts, " << job.Running << " running";
    EXPECT_EQ(JobSplit::ThreadsWorth(start * 100, 1000, 1, 1), 1) << "a count of one";
}

TEST(WorkersTest, AJobTooSmallForAWorkerStartsNone)
{
    // The count is held to the CPUs the process may use; on one there is no worker to start.
    TWorkerCount count(8);
    if (TWorkers::Count() < 2)
        GTEST_SKIP() << "needs 2 CPUs";
    const std::size_t before = ThreadsRunning();
    const auto caller = std::this_thread::get_id();
    // Twenty cheap parts, below a running worker's worth in any build, twice: the second time
    // the loop is known and runs in one call.
    constexpr std::size_t Parts = 20;
    for (int round = 0; round < 2; ++round) {
        std::mutex lock;
        std::vector<TRange> calls;
        std::atomic<bool> elsewhere = false;
        TWorkers::ParallelFor(Parts, 1, [&](std::size_t begin, std::size_t end) {
            if (std::this_thread::get_id() != caller)
                elsewhere = true;
            std::lock_guard<std::mutex> hold(lock);
            calls.push_back({begin, end});
        });
        EXPECT_FALSE(elsewhere) << "round " << round;
        if (round == 1) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].Begin, 0u);
            EXPECT_EQ(calls[0].End, Parts);
        }
    }
    EXPECT_EQ(ThreadsRunning(), before);
}

// The most slots of the arenas a job of busy parts ran in: the threads it could take. Each Loop
// is a loop of its own, not met before.
template <int Loop>
int ArenaSlotsOf(std::size_t parts)
{
    std::atomic<int> slots = 0;
    TWorkers::ParallelFor(parts * 100, 100, [&](std::size_t begin, std::size_t) {
        Spin(JobSplit::WorkToStartWorkers);
        // The first part runs on the caller before the job is handed on, in no arena.
        if (begin != 0)
            slots = std::max(slots.load(), tbb::this_task_arena::max_concurrency());
    });
    return slots;
}

// Waking a worker costs more than a small job gains, and on a busy machine the caller waits for
// every worker that took a part: a job takes no more threads than it has parts.
TEST(WorkersTest, AJobWorthThreadsTakesNoMoreThanItHasParts)
{
    // The count is held to the CPUs the library runs on: 8 fit on the machines the tests run on.
    constexpr int Threads = 8;
    if (tbb::info::default_concurrency() < Threads)
        GTEST_SKIP() << "needs " << Threads << " CPUs";
    TWorkerCount count(Threads);
    ASSERT_EQ(TWorkers::Count(), Threads);
    // The arenas have 2, 4 and 8 slots; the parts left after the first decide.
    EXPECT_EQ(ArenaSlotsOf<1>(3), 2);
    EXPECT_EQ(ArenaSlotsOf<2>(5), 4);
    EXPECT_EQ(ArenaSlotsOf<3>(9), 8);
    EXPECT_EQ(ArenaSlotsOf<4>(40), 8);
}

TEST(WorkersTest, AnExceptionInAPartReachesTheCallerAfterThePartsStop)
{
    for (const int threads : {1, 4}) {
        TWorkerCount count(threads);
        EXPECT_THROW(TWorkers::ParallelFor(40, 1,
                                           [](std::size_t begin, std::size_t end) {
                                               Spin(BusyPart);
                                               if (begin <= 20 && 20 < end)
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
        if (TWorkers::Count() != 1)
            _exit(12);
        TWorkers::SetCount(1024);
        _exit(TWorkers::Count() == 1 ? 0 : 13);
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

// The tests below each in a process of their own: the thread library's workers do not survive a
// fork, and after one it would count the parent's as its own; and a process starts its first
// workers once only. Set in the child, which runs the test named and ends with its status.
constexpr const char* FreshProcessChild = "ZAREL_WORKERS_TEST_CHILD";

// Runs this program again with only `test`, under FreshProcessChild; its exit status.
int ExitStatusOfFreshRun(const char* test)
{
    const std::string filter = std::string("--gtest_filter=WorkersTest.") + test;
    return RunInChild([&] {
        setenv(FreshProcessChild, "1", 1);
        const char* arguments[] = {"WorkersTest", filter.c_str(), nullptr};
        execv("/proc/self/exe", const_cast<char* const*>(arguments));
        return 12;
    });
}

TEST(WorkersTest, NoMoreThreadsThanTheMemoryLeftHasRoomFor)
{
    if (!AddressSpaceLimitsWork)
        GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
    if (CpusInMask() < 2)
        GTEST_SKIP() << "needs 2 CPUs";
    // 40 MiB of room: an eighth of it is 5 MiB, room for two workers of 2 MiB beside the caller,
    // and the arenas below 16 slots have 2, 4 and 8: the job gets the one of 2.
    if (std::getenv(FreshProcessChild)) {
        if (!LimitAddressSpace(std::uint64_t{40} << 20))
            _exit(10);
        TWorkers::SetCount(16);
        const std::size_t before = ThreadsRunning();
        std::atomic<int> slots = 0;
        TWorkers::ParallelFor(64, 1, [&](std::size_t begin, std::size_t) {
            Spin(BusyPart);
            if (begin != 0)
                slots = std::max(slots.load(), tbb::this_task_arena::max_concurrency());
        });
        _exit(slots == 2 && ThreadsRunning() - before == 1 ? 0 : 11);
    }
    EXPECT_EQ(ExitStatusOfFreshRun("NoMoreThreadsThanTheMemoryLeftHasRoomFor"), 0);
}

// On a busy machine another process can have the CPU while the first parts of a loop are timed:
// that time is not the loop's, and a loop of a few microseconds starts no worker for it. A sleep
// in the first part stands in for the CPU taken away; a loop whose parts are really that slow is
// given workers, as before.
TEST(WorkersTest, TimeTheCallerWasNotRunningStartsNoWorker)
{
    if (CpusInMask() < 2)
        GTEST_SKIP() << "needs 2 CPUs";
    if (std::getenv(FreshProcessChild)) {
        TWorkers::SetCount(4);
        const std::size_t before = ThreadsRunning();
        const auto caller = std::this_thread::get_id();
        std::atomic<bool> elsewhere = false;
        // The loop is met for the first time in this process, and again, as a known one. Its
        // first part's own CPU time (the sleep's call) times the parts left stays under what
        // starting workers costs; its wall time so counted is forty times that.
        for (int round = 0; round < 2; ++round)
            TWorkers::ParallelFor(20, 1, [&](std::size_t begin, std::size_t) {
                if (begin == 0)
                    std::this_thread::sleep_for(JobSplit::WorkToStartWorkers);
                if (std::this_thread::get_id() != caller)
                    elsewhere = true;
            });
        if (elsewhere || ThreadsRunning() != before)
            _exit(11);
        std::atomic<int> parts = 0;
        TWorkers::ParallelFor(200, 1, [&](std::size_t, std::size_t) {
            Spin(BusyPart);
            if (std::this_thread::get_id() != caller)
                elsewhere = true;
            ++parts;
        });
        _exit(elsewhere && parts == 200 ? 0 : 13);
    }
    EXPECT_EQ(ExitStatusOfFreshRun("TimeTheCallerWasNotRunningStartsNoWorker"), 0);
}
