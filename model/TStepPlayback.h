#pragma once
// A step shown moving: its in-between frames (TStepMotion, drawn by the model as for an
// animation) over Duration seconds, then the step's own picture. The owner calls Tick from a
// timer, so that its window answers between frames. Each frame is drawn for the time it will be
// shown, from what the last frame of that kind of step took (before the first, from what the
// step's own drawing took): on a figure whose frames take long, fewer are drawn, and none once a
// frame would take more than half the motion's time, so the motion takes no longer than Duration
// and a last drawing of the step's own picture.

#include "model/drawing/TStepMotion.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class TZarel;

class TStepPlayback {
public:
    static constexpr double Duration = 0.8; // seconds from the step to its own picture
    static constexpr int TickMs = 40;       // a frame at most every 40 ms: 25 a second

    // Seconds from any fixed moment.
    using TClock = std::function<double()>;
    TStepPlayback();
    void SetClock(TClock clock) { Clock = std::move(clock); }

    // Performs step k of the cycle on the model and starts its motion with the first frame.
    // False when there is nothing to play: the step moves nothing, its frames would take too
    // long, or their memory cannot be had; the model then shows the step's own picture. A step
    // that fails raises as PerformStep does, and nothing is played.
    bool Play(TZarel& model, std::uint64_t k);
    // The frame for the time now, or the step's own picture once the time is up; false from then on.
    bool Tick();
    // Ends the motion at once with the step's own picture.
    void Finish();
    // Ends the motion without drawing anything more.
    void Stop() { Motion.reset(); }
    bool Playing() const { return Motion.has_value(); }

private:
    void DrawFrame(double t);
    double Work() const;

    TClock Clock;
    TZarel* Model = nullptr;
    std::optional<TStepMotion> Motion;
    TStep Step = TStep::Complete;
    double Start = 0;
    double FrameSeconds = 0; // what the next frame is expected to take
    // Seconds per vertex and edge entry that the last frame of each kind of step took.
    std::array<std::optional<double>, StepsPerCycle> SecondsPerItem;
};
