#include "TWorkers.h"

#include "CpuQuota.h"
#include "JobSplit.h"
#include "PrintableText.h"
#include "WorkerThreads.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <typeinfo>
#include <thread>

namespace {

int ChosenCount = 0; // 0: not chosen yet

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
    if (ChosenCount == 0)
        ChosenCount = WorkerThreads::Usable(std::min(DefaultCount(), ProcessorsInMask()));
    return ChosenCount;
}

int TWorkers::Slot()
{
    return WorkerThreads::CurrentSlot();
}

void TWorkers::SetCount(int count)
{
    ChosenCount = count == 0 ? 0 : WorkerThreads::Usable(std::min(std::clamp(count, 1, MaxCount), ProcessorsInMask()));
}

int TWorkers::AvailableProcessors()
{
    int count = ProcessorsInMask();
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
    // A part that starts a job of its own runs it itself: its own job is already spread.
    if (threads == 1 || count <= grain || WorkerThreads::InsideJob()) {
        body(0, count);
        return;
    }
    const std::type_info& loop = body.target_type();
    if (const std::optional<double> cost = ItemCosts.Find(loop)) {
        const int worth =
            JobSplit::ThreadsWorth(WorkOf(*cost, count), PartsOf(count, grain), threads, WorkerThreads::Running(threads));
        if (worth == 1) {
            ItemCosts.Note(loop, NanosecondsOf([&] { body(0, count); }) / static_cast<double>(count));
            return;
        }
        // The job's wall time on every thread it took bounds what it would take on one: a job
        // that turns out small runs on the caller next time, and so is measured again.
        const double wall = NanosecondsOf([&] { WorkerThreads::Run(worth, threads, 0, count, grain, body); });
        ItemCosts.Note(loop, wall * worth / static_cast<double>(count));
        return;
    }
    // A loop not met before: the caller runs its parts one by one, timing them, until what is
    // left is worth the workers.
    double spent = 0;
    std::size_t done = 0;
    while (done < count) {
        const std::size_t end = count - done <= grain ? count : done + grain;
        spent += NanosecondsOf([&] { body(done, end); });
        done = end;
        const double cost = spent / static_cast<double>(done);
        ItemCosts.Note(loop, cost);
        if (spent < std::chrono::duration<double, std::nano>(JobSplit::WorkToJudge).count())
            continue;
        const int worth = JobSplit::ThreadsWorth(WorkOf(cost, count - done), PartsOf(count - done, grain), threads,
                                                 WorkerThreads::Running(threads));
        if (worth > 1) {
            WorkerThreads::Run(worth, threads, done, count, grain, body);
            return;
        }
    }
}
