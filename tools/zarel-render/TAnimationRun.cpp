#include "TAnimationRun.h"

#include "model/TPictureModel.h"

#include "model/ConstructionCycle.h"
#include "output/raster/TGifEncoder.h"
#include "output/raster/TGifPalette.h"
#include "output/TConstructionAnimation.h"

#include <string>

namespace {

// The steps of the pass (0 or 1) as steps of both passes together.
TStepListener PassProgress(const TRenderOptions& options, TProgress& progress, int pass)
{
    return [&options, &progress, pass](std::uint64_t step, std::int32_t dimension) {
        progress.StepStarting(pass * options.Steps + step + 1, 2 * options.Steps, std::string(StepName(StepAt(step))),
                              dimension);
    };
}

} // namespace

void WriteAnimation(const TRenderOptions& options, TByteSink& sink, TProgress& progress)
{
    // The GIF's one colour table comes first in the file, so the colours are known beforehand.
    TGifPalette palette;
    {
        TPictureModel gathering(options.Width, options.Height, options.ShowConstruction, options.ShowLabels);
        PlayConstruction(gathering.Model(), options.Steps, options.Timing,
                         [&](const TBitmap& picture, int) { palette.Add(picture); }, PassProgress(options, progress, 0));
    }
    TPictureModel playing(options.Width, options.Height, options.ShowConstruction, options.ShowLabels);
    TGifEncoder gif(sink, options.Width, options.Height, palette);
    PlayConstruction(playing.Model(), options.Steps, options.Timing,
                     [&](const TBitmap& picture, int delayMs) { gif.AddFrame(picture, delayMs); },
                     PassProgress(options, progress, 1));
    gif.Finish();
}
