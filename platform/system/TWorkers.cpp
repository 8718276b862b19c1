#include "TWorkers.h"

#include "CpuQuota.h"
#include "PrintableText.h"
#include "WorkerThreads.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstdlib>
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

// Fewer parts than this run on the calling thread alone.
constexpr std::size_t MinParts = 4;

} // namespace

int TWorkers::Count()
{
    if (ChosenCount == 0)
        ChosenCount = WorkerThreads::Usable(DefaultCount());
    return ChosenCount;
}

int TWorkers::Slot()
{
    return WorkerThreads::CurrentSlot();
}

void TWorkers::SetCount(int count)
{
    ChosenCount = count == 0 ? 0 : WorkerThreads::Usable(std::clamp(count, 1, MaxCount));
}

int TWorkers::AvailableProcessors()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    int count = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
#else
    // Elsewhere (WebAssembly) the system tells only how many CPUs there are.
    int count = static_cast<int>(std::thread::hardware_concurrency());
#endif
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
    // Waking the workers costs more than a few parts gain.
    if (threads == 1 || count < MinParts * grain) {
        body(0, count);
        return;
    }
    WorkerThreads::Run(threads, count, grain, body);
}
