#include "TWorkers.h"

#include "CpuQuota.h"
#include "JobSplit.h"
#include "PrintableText.h"
#include "WorkerThreads.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <typeinfo>
#include <thread>

#include <time.h>

namespace {

// The CPUs the process may run on, and so the most threads the thread library runs at once (more
// it would only complain about on standard error).
int ProcessorsInMask()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    const int count = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
#else
    // Elsewhere (WebAssembly) the system tells only how many CPUs there are.
    const int count = static_cast<int>(std::thread::hardware_concurrency());
#endif
    return std::max(1, count);
}

int ChosenCount = 0; // 0: not chosen yet
// Whether the count is the CPUs', which the control group's CPU quota holds down for jobs.
bool CountFromCpus = false;
// The most threads a job takes: the count, held to the CPU quota when it is the CPUs'; 0 until
// the first job worth a worker, so that a run that needs none reads no quota.
int JobCount = 0;

// The count the setting asks for, if it holds one.
std::optional<int> SettingCount()
{
    // A value that is no count is left to the callers that check it: zarel-render refuses it,
    // the window names it.
    const char* text = std::getenv(TWorkers::SettingName);
    return text ? TWorkers::ParseCount(text) : std::nullopt;
}

// Whether any job has run on workers in this process: until then a job worth workers starts them,
// which costs the most, and its measure is checked against the caller's own CPU time.
std::atomic<bool> WorkersStarted = false;

// The CPU time the calling thread has had, in nanoseconds; negative where the system cannot tell.
// On a busy machine the wall time of a loop's first parts can hold milliseconds in which another
// process had the CPU, which would make a loop of a few microseconds look worth starting workers.
double CallerCpuNanoseconds()
{
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0)
        return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
#endif
    return -1;
}

// What an item of each loop costs, for each thread that starts jobs.
thread_local JobSplit::TItemCosts ItemCosts;

std::size_t PartsOf(std::size_t count, std::size_t grain)
{
    return (count + grain - 1) / grain;
}

std::chrono::nanoseconds WorkOf(double itemNanoseconds, std::size_t count)
{
    return std::chrono::nanoseconds(static_cast<std::int64_t>(itemNanoseconds * static_cast<double>(count)));
}

// The most threads a job takes, read once.
int JobThreads()
{
    if (JobCount == 0) {
        JobCount = TWorkers::Count();
        if (CountFromCpus)
            if (const auto allowed = CpuQuota::AllowedCpus())
                JobCount = std::clamp(*allowed, 1, JobCount);
    }
    return JobCount;
}

// The threads, the caller's among them, that work in parts is worth.
int ThreadsWorth(std::chrono::nanoseconds work, std::size_t parts)
{
    // No worker runs before the first job worth one has set the jobs' count.
    const int running = JobCount == 0 ? 1 : WorkerThreads::Running(JobCount);
    const int worth = JobSplit::ThreadsWorth(work, parts, TWorkers::Count(), running);
    return worth == 1 ? 1 : std::min(worth, JobThreads());
}

// The nanoseconds run takes.
template <typename TRun>
double NanosecondsOf(TRun&& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int TWorkers::Count()
{
    if (ChosenCount == 0) {
        const int cpus = ProcessorsInMask();
        const std::optional<int> setting = SettingCount();
        CountFromCpus = !setting;
        ChosenCount = WorkerThreads::Usable(std::min(setting.value_or(cpus), cpus));
        JobCount = 0;
    }
    return ChosenCount;
}

int TWorkers::Slot()
{
    return WorkerThreads::CurrentSlot();
}

void TWorkers::SetCount(int count)
{
    ChosenCount = count == 0 ? 0 : WorkerThreads::Usable(std::min(std::clamp(count, 1, MaxCount), ProcessorsInMask()));
    CountFromCpus = false;
    JobCount = 0;
}

int TWorkers::AvailableProcessors()
{
    int count = ProcessorsInMask();
    if (const auto allowed = CpuQuota::AllowedCpus())
        count = std::min(count, *allowed);
    return std::max(1, count);
}

void TWorkers::ParallelFor(std::size_t count, std::size_t grain, const TBody& body)
{
    if (count == 0)
        return;
    grain = std::max<std::size_t>(grain, 1);
    const int threads = Count();
    // A part that starts a job of its own runs it itself: its own job is already spread.
    if (threads == 1 || count <= grain || WorkerThreads::InsideJob()) {
        body(0, count);
        return;
    }
    const std::type_info& loop = body.target_type();
    const std::optional<double> cost = ItemCosts.Find(loop);
    if (cost) {
        const int worth = ThreadsWorth(WorkOf(*cost, count), PartsOf(count, grain));
        if (worth == 1) {
            ItemCosts.Note(loop, NanosecondsOf([&] { body(0, count); }) / static_cast<double>(count));
            return;
        }
        // The first workers are started only on a measure checked against the CPU time, below.
        if (WorkersStarted) {
            // The job's wall time on every thread it took bounds what it would take on one: a job
            // that turns out small runs on the caller next time, and so is measured again.
            const double wall = NanosecondsOf([&] { WorkerThreads::Run(worth, JobThreads(), 0, count, grain, body); });
            ItemCosts.Note(loop, wall * worth / static_cast<double>(count));
            return;
        }
    }
    // A loop not met before, or one that would start the first workers: the caller runs its
    // parts one by one, timing them, until what is left is worth the workers.
    const double cpuAtStart = WorkersStarted ? -1 : CallerCpuNanoseconds();
    double spent = 0;
    std::size_t done = 0;
    const auto worthOfTheRest = [&] {
        return ThreadsWorth(WorkOf(spent / static_cast<double>(done), count - done), PartsOf(count - done, grain));
    };
    while (done < count) {
        const std::size_t end = count - done <= grain ? count : done + grain;
        spent += NanosecondsOf([&] { body(done, end); });
        done = end;
        int worth = 1;
        if (spent >= std::chrono::duration<double, std::nano>(JobSplit::WorkToJudge).count()) {
            worth = worthOfTheRest();
            if (worth > 1 && cpuAtStart >= 0) {
                // Time the caller was not running is no work of the loop's: judged by the CPU
                // time alone, from here on as well.
                spent = std::min(spent, CallerCpuNanoseconds() - cpuAtStart);
                worth = worthOfTheRest();
            }
        }
        ItemCosts.Note(loop, spent / static_cast<double>(done));
        if (worth > 1) {
            WorkersStarted = true;
            WorkerThreads::Run(worth, JobThreads(), done, count, grain, body);
            return;
        }
    }
}
