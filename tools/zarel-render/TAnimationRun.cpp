#include "TAnimationRun.h"

#include "TRenderModel.h"

#include "platform/graphics/TGifEncoder.h"
#include "platform/graphics/TGifPalette.h"

void WriteAnimation(const TRenderOptions& options, TByteSink& sink, const TStepListener& stepStarting)
{
    // The GIF's one colour table comes first in the file, so the colours are known beforehand.
    TGifPalette palette;
    {
        TRenderModel gathering(options);
        PlayConstruction(gathering.Model(), options.Steps, options.Timing,
                         [&](const TBitmap& picture, int) { palette.Add(picture); }, stepStarting);
    }
    TRenderModel playing(options);
    TGifEncoder gif(sink, options.Width, options.Height, palette);
    PlayConstruction(playing.Model(), options.Steps, options.Timing,
                     [&](const TBitmap& picture, int delayMs) { gif.AddFrame(picture, delayMs); }, stepStarting);
    gif.Finish();
}
