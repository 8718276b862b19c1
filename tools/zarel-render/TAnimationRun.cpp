/*
 * Writes the construction as an animated GIF by playing it twice with the same options: the first
 * pass only gathers colours into the palette, the second encodes the frames with it. Whatever the
 * second pass shows must have appeared in the first, so both need the same settings. A listener
 * hears of the steps of both passes, told apart by the pass name.
 */
#include "TAnimationRun.h"

#include "model/TPictureModel.h"

#include "model/ConstructionCycle.h"
#include "output/raster/TGifEncoder.h"
#include "output/raster/TGifPalette.h"
#include "output/TConstructionAnimation.h"

namespace {

// The result refers to stepStarting and to the text of pass without copying them, so both must
// outlive the playing.
TStepListener PassListener(const TAnimationStepListener& stepStarting, std::string_view pass)
{
    // An empty listener stays empty; wrapping it would give one that looks callable and throws
    // when called.
    if (!stepStarting)
        return {};
    return [&stepStarting, pass](std::uint64_t step, std::int32_t) { stepStarting(step, pass); };
}

} // namespace

void WriteAnimation(const TRenderOptions& options, TByteSink& sink, const TAnimationStepListener& stepStarting)
{
    // The GIF's one colour table comes first in the file, so the colours are known beforehand.
    TGifPalette palette;
    {
        TPictureModel gathering(options.Width, options.Height, options.ShowConstruction, options.ShowLabels,
                                options.EdgeColours);
        PlayConstruction(gathering.Model(), options.Steps, options.Timing,
                         [&](const TBitmap& picture, int) { palette.Add(picture); },
                         PassListener(stepStarting, "colours"));
    }
    // A fresh model, since the playing has already moved the first one on from its start.
    TPictureModel playing(options.Width, options.Height, options.ShowConstruction, options.ShowLabels,
                          options.EdgeColours);
    TGifEncoder gif(sink, options.Width, options.Height, palette);
    PlayConstruction(playing.Model(), options.Steps, options.Timing,
                     [&](const TBitmap& picture, int delayMs) { gif.AddFrame(picture, delayMs); },
                     PassListener(stepStarting, "frames"));
    // Comes after the last frame, as it ends the file.
    gif.Finish();
}

void WriteAnimation(const TRenderOptions& options, TByteSink& sink, TProgress& progress)
{
    WriteAnimation(options, sink, [&options, &progress](std::uint64_t step, std::string_view pass) {
        // Step 0 is reported as 1, so that the count shown runs up to options.Steps.
        progress.StepStarting(step + 1, options.Steps, pass);
    });
}
