#include "TProgress.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

// A run shorter than this shows nothing.
constexpr double QuietSeconds = 1.0;
// Back to the line's start, and clear the rest of a longer line before.
const char* const LineStart = "\r";
const char* const ClearToEnd = "\033[K";

TProgress::TClock SteadyClock()
{
    const auto start = std::chrono::steady_clock::now();
    return [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

} // namespace

TProgress::TProgress(std::ostream& out, bool enabled, TClock clock)
    : Out(out), Enabled(enabled), Clock(std::move(clock))
{
}

TProgress::TProgress(std::ostream& out) : TProgress(out, isatty(STDERR_FILENO) == 1, SteadyClock()) {}

TProgress::~TProgress()
{
    Clear();
}

void TProgress::Clear()
{
    if (!Shown)
        return;
    Out << LineStart << ClearToEnd << std::flush;
    Shown = false;
}

void TProgress::StepStarting(std::uint64_t step, std::uint64_t steps, const std::string& name, std::int32_t dimension)
{
    if (!Enabled)
        return;
    const double elapsed = Clock();
    if (elapsed < QuietSeconds)
        return;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", elapsed);
    Out << LineStart << "step " << step << " of " << steps << ": " << name << ", n=" << dimension << ", " << seconds
        << ClearToEnd << std::flush;
    Shown = true;
}
