/*
 * Keeps the text of the current step or save in Line and redraws it in place with the elapsed
 * time. StepStarting and Saving set Line and draw it, a background thread redraws it at each
 * TickInterval, and Clear removes it. Line, Shown and the stream are shared with that thread, so
 * these paths take Lock first.
 */
#include "TProgress.h"

#include "model/ConstructionCycle.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <unistd.h>

namespace {

// A run shorter than this shows nothing.
constexpr double QuietSeconds = 1.0;
// How often the line shows the time anew during a long step or save.
constexpr std::chrono::milliseconds TickInterval{250};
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

TProgress::TProgress(std::ostream& out) : TProgress(out, isatty(STDERR_FILENO) == 1, SteadyClock())
{
    if (!Enabled)
        return;
    try {
        Ticker = std::thread([this] { TickUntilStopped(); });
    } catch (const std::system_error&) {
        // Without a thread to spare the line still moves on at every step.
    }
}

TProgress::~TProgress()
{
    {
        // Set under Lock, so the ticking thread cannot test Stopping, miss the change and wait out
        // another interval.
        const std::lock_guard<std::mutex> hold(Lock);
        Stopping = true;
    }
    Wake.notify_all();
    if (Ticker.joinable())
        Ticker.join();
    Clear();
}

void TProgress::TickUntilStopped()
{
    // wait_for releases Lock while waiting and holds it again for Show; it returns false on a
    // timeout and true once Stopping is set.
    std::unique_lock<std::mutex> hold(Lock);
    while (!Wake.wait_for(hold, TickInterval, [this] { return Stopping; }))
        Show();
}

void TProgress::Show()
{
    // The caller must hold Lock, which is not recursive.
    if (!Enabled || Line.empty())
        return;
    const double elapsed = Clock();
    if (elapsed < QuietSeconds)
        return;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", elapsed);
    Out << LineStart << Line << ", " << seconds << ClearToEnd << std::flush;
    Shown = true;
}

void TProgress::Clear()
{
    const std::lock_guard<std::mutex> hold(Lock);
    // Emptied even when nothing was shown, so that a later tick has no line to draw.
    Line.clear();
    if (!Shown)
        return;
    Out << LineStart << ClearToEnd << std::flush;
    Shown = false;
}

void TProgress::StepStarting(std::uint64_t step, std::uint64_t steps, std::string_view phase)
{
    if (!Enabled)
        return;
    const std::lock_guard<std::mutex> hold(Lock);
    Line = phase.empty() ? "" : std::string(phase) + ", ";
    // The step counts from 1 but StepAt from 0, so 0 must not be passed: step 8 looks up StepAt(7)
    // and DimensionAfter(8).
    Line += "step " + std::to_string(step) + " of " + std::to_string(steps) + ": "
        + std::string(StepName(StepAt(step - 1))) + ", n=" + std::to_string(DimensionAfter(step));
    Show();
}

void TProgress::Saving(const std::string& name)
{
    if (!Enabled)
        return;
    const std::lock_guard<std::mutex> hold(Lock);
    Line = "saving " + name;
    Show();
}

void TProgress::Tick()
{
    const std::lock_guard<std::mutex> hold(Lock);
    Show();
}
