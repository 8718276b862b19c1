#include "TConstructionAnimation.h"

#include "model/ConstructionCycle.h"
#include "model/drawing/TStepMotion.h"
#include "model/TZarel.h"
#include "output/raster/TGifEncoder.h"

#include <algorithm>
#include <cassert>

namespace {

// The time of in-between frame j (from 1) of count: the step's FrameMs in whole units, shared
// out so that the frames' times add up to it, but never shorter than viewers show.
int TweenDelayMs(const TAnimationTiming& timing, int j, int count)
{
    const long units = timing.FrameMs / GifDelayUnitMs;
    const long share = units * j / count - units * (j - 1) / count;
    return std::max(GifShortestDelayMs, static_cast<int>(share) * GifDelayUnitMs);
}

} // namespace

void PlayConstruction(TZarel& model, std::uint64_t steps, const TAnimationTiming& timing, const TFrameVisitor& frame,
                      const TStepListener& stepStarting)
{
    assert(timing.FrameMs % GifDelayUnitMs == 0 && timing.Tweens >= 0 && timing.Tweens <= TAnimationTiming::MaxTweens);
    const int lastMs = std::max(timing.FrameMs, TAnimationTiming::LastFrameMs);
    frame(model.Bitmap(), steps == 0 ? lastMs : timing.FrameMs);
    for (std::uint64_t step = 0; step < steps; ++step) {
        if (stepStarting)
            stepStarting(step, model.N());
        PerformStep(model, step);
        TStepMotion motion(model.Vertices(), model.LastStep());
        if (motion.Moves()) {
            for (int j = 1; j <= timing.Tweens; ++j) {
                model.RedrawMoving(motion.At(model.Vertices(), static_cast<double>(j) / (timing.Tweens + 1)));
                frame(model.Bitmap(), TweenDelayMs(timing, j, timing.Tweens));
            }
            // The key frame is the step's own picture again.
            if (timing.Tweens > 0)
                model.Redraw();
        }
        frame(model.Bitmap(), step + 1 == steps ? lastMs : timing.FrameMs);
    }
}
