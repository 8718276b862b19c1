#pragma once
// Progress of a long run on standard error: once the run has taken about a second, the step
// about to start, the dimension and the time so far, one line rewritten in place. Only for a
// terminal: anything else gets nothing extra.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

class TProgress {
public:
    // Seconds since the run began.
    using TClock = std::function<double()>;

    // Shows nothing unless enabled (standard error is a terminal).
    TProgress(std::ostream& out, bool enabled, TClock clock);
    // A terminal shows progress when standard error is one; the clock starts now.
    explicit TProgress(std::ostream& out);
    // Takes the progress line away, if one is shown.
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // Step number (from 1) of steps, its name and the dimension before it.
    void StepStarting(std::uint64_t step, std::uint64_t steps, const std::string& name, std::int32_t dimension);
    // Takes the progress line away before other output, so that it starts on a clean line; the
    // next step shows it again.
    void Clear();

private:
    std::ostream& Out;
    bool Enabled;
    TClock Clock;
    bool Shown = false;
};
