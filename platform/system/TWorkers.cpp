#include "TWorkers.h"

#include "CpuQuota.h"
#include "PrintableText.h"
#include "WorkerThreads.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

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
    WorkerThreads::Run(threads, count, grain, body);
}
