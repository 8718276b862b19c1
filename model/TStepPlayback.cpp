#include "TStepPlayback.h"

#include "ConstructionCycle.h"
#include "platform/system/MemoryBudget.h"
#include "TZarel.h"

#include <chrono>

namespace {

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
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
    // Until a frame of this kind is drawn, the step's own drawing tells what one may take.
    const std::optional<double> perItem = SecondsPerItem[static_cast<std::size_t>(Step)];
    FrameSeconds = perItem ? *perItem * Work() : stepSeconds;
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
