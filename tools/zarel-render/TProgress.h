#pragma once
// Progress of a long run on standard error: once the run has taken about a second, the step
// being performed (or the file being saved) and the time so far, one line rewritten in place and
// kept up to date while a step or a save takes long. Only for a terminal: anything else gets
// nothing extra.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

class TProgress {
public:
    // Seconds since the run began.
    using TClock = std::function<double()>;

    // Shows nothing unless enabled (standard error is a terminal). The time on the line moves
    // on only at the next step or save, or when Tick is called.
    TProgress(std::ostream& out, bool enabled, TClock clock);
    // A terminal shows progress when standard error is one; the clock starts now, and the line
    // is shown again a few times a second with the time so far.
    explicit TProgress(std::ostream& out);
    // Takes the progress line away, if one is shown.
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // Step number (from 1) of steps is about to be performed: the line names it and the dimension
    // the picture shows after it, "step 8 of 8: Complete, n=2". A phase names the pass over the
    // steps where a run makes more than one: "colours, step 3 of 8: ...".
    void StepStarting(std::uint64_t step, std::uint64_t steps, std::string_view phase = {});
    // A file is about to be written, named as it is printed: "saving Zarel16.pdf".
    void Saving(const std::string& name);
    // Shows the line of the last step or save again, with the time now.
    void Tick();
    // Takes the progress line away before other output, so that it starts on a clean line; the
    // next step or save shows it again.
    void Clear();

private:
    void Show();
    void TickUntilStopped();

    std::ostream& Out;
    bool Enabled;
    TClock Clock;
    std::string Line; // what is going on; empty after Clear
    bool Shown = false;
    std::mutex Lock;  // the line and the stream, shared with the ticking thread
    std::condition_variable Wake;
    bool Stopping = false;
    std::thread Ticker;
};
