#include "TAnimationRun.h"

#include "model/TPictureModel.h"

#include "model/ConstructionCycle.h"
#include "output/raster/TGifEncoder.h"
#include "output/raster/TGifPalette.h"
#include "output/TConstructionAnimation.h"

#include <string_view>

namespace {

// The steps of one pass, counted as the user asked for them and named by the pass.
TStepListener PassProgress(const TRenderOptions& options, TProgress& progress, std::string_view pass)
{
    return [&options, &progress, pass](std::uint64_t step, std::int32_t) {
        progress.StepStarting(step + 1, options.Steps, pass);
    };
}

} // namespace

void WriteAnimation(const TRenderOptions& options, TByteSink& sink, TProgress& progress)
{
    // The GIF's one colour table comes first in the file, so the colours are known beforehand.
    TGifPalette palette;
    {
        TPictureModel gathering(options.Width, options.Height, options.ShowConstruction, options.ShowLabels,
                                options.EdgeColours);
        PlayConstruction(gathering.Model(), options.Steps, options.Timing,
                         [&](const TBitmap& picture, int) { palette.Add(picture); },
                         PassProgress(options, progress, "colours"));
    }
    TPictureModel playing(options.Width, options.Height, options.ShowConstruction, options.ShowLabels,
                          options.EdgeColours);
    TGifEncoder gif(sink, options.Width, options.Height, palette);
    PlayConstruction(playing.Model(), options.Steps, options.Timing,
                     [&](const TBitmap& picture, int delayMs) { gif.AddFrame(picture, delayMs); },
                     PassProgress(options, progress, "frames"));
    gif.Finish();
}
