#include "TStepPlayback.h"

#include "ConstructionCycle.h"
#include "platform/system/MemoryBudget.h"
#include "TZarel.h"

#include <algorithm>
#include <chrono>

namespace {

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// How many times what the step's own drawing took a frame is foretold to take: a frame reads
// every edge entry, a step's drawing those it changed. A Scale moves them all, a Reflect adds the
// mirror half, a Connect one entry to every first-half list.
double FramesPerStepDrawing(const TFigure& after, TStep step)
{
    switch (step) {
    case TStep::Reflect:
        return 2;
    case TStep::Connect:
        return static_cast<double>(after.EdgeEntryCount()) / static_cast<double>(std::max<std::size_t>(after.Count() / 2, 1));
    case TStep::Scale:
    case TStep::Complete:
        break;
    }
    return 1;
}

} // namespace

TStepPlayback::TStepPlayback() : Clock(SteadySeconds)
{
}

double TStepPlayback::Work() const
{
    const TFigure& figure = Model->Vertices();
    return static_cast<double>(figure.Count() + figure.EdgeEntryCount());
}

bool TStepPlayback::Play(TZarel& model, std::uint64_t k)
{
    Motion.reset();
    Model = &model;
    const double before = Clock();
    PerformStep(model, k);
    const double stepSeconds = Clock() - before;
    Step = model.LastStep();
    TStepMotion motion(model.Vertices(), Step);
    if (!motion.Moves())
        return false;
    const std::optional<double> perItem = SecondsPerItem[static_cast<std::size_t>(Step)];
    FrameSeconds = perItem ? *perItem * Work() : stepSeconds * FramesPerStepDrawing(model.Vertices(), Step);
    if (FrameSeconds > Duration / 2 || !MemoryBudget::CanHave(motion.BytesToHold()))
        return false;
    Motion.emplace(std::move(motion));
    Start = Clock();
    return Tick();
}

bool TStepPlayback::Tick()
{
    if (!Motion)
        return false;
    const double shownAt = Clock() - Start + FrameSeconds;
    if (shownAt >= Duration) {
        Finish();
        return false;
    }
    try {
        DrawFrame(shownAt / Duration);
    } catch (...) {
        // A frame that fails ends the motion; its failure goes on to be told.
        Motion.reset();
        throw;
    }
    return true;
}

void TStepPlayback::DrawFrame(double t)
{
    const double before = Clock();
    Model->RedrawMoving(Motion->At(Model->Vertices(), t));
    FrameSeconds = Clock() - before;
    SecondsPerItem[static_cast<std::size_t>(Step)] = FrameSeconds / Work();
}

void TStepPlayback::Finish()
{
    if (!Motion)
        return;
    Motion.reset();
    Model->Redraw();
}
