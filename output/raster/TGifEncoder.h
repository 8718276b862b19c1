#pragma once
// Writes an animated GIF (GIF89a, looping for ever) to a byte sink, one picture at a time, with
// giflib doing the compression:
//  - one global colour table: the palette's colours, padded to a power of two with repeats of
//    the first;
//  - the first frame covers the whole picture; every later frame holds only the rectangle that
//    changed from the frame before and leaves the rest in place;
//  - a picture identical to the one before lengthens that frame's time instead of adding one.
// Frame times are whole hundredths of a second, the unit a GIF stores.

#include "platform/files/TByteSink.h"
#include "platform/system/Errors.h"
#include "TGifPalette.h"

#include <cstdint>
#include <exception>
#include <vector>

class TBitmap;
struct GifFileType;

// GIF frame times are kept in hundredths of a second, at most 65535 of them; viewers show a
// frame shorter than two hundredths for a tenth of a second instead.
inline constexpr int GifDelayUnitMs = 10;
inline constexpr int GifShortestDelayMs = 20;
inline constexpr int GifLongestDelayMs = 655350;
// A GIF stores its width and height in 16 bits.
inline constexpr int GifMaxSide = 65535;

// Whether this build writes animated GIFs: giflib may be left out of it.
inline constexpr bool GifInBuild = ZAREL_WITH_GIF;
// Raises ENotInBuild ("GIF is not in this build") when this build has no GIF encoder.
inline void RequireGifInBuild()
{
    if (!GifInBuild)
        throw ENotInBuild("GIF");
}

class TGifEncoder {
public:
    // Writes the file's header, colour table and looping note; the sides are at most GifMaxSide.
    // Failures of the sink travel out as the sink raises them; memory for the picture as shown,
    // or giflib's, that cannot be had raises EOutOfMemory.
    TGifEncoder(TByteSink& sink, int width, int height, const TGifPalette& palette);
    ~TGifEncoder();
    TGifEncoder(const TGifEncoder&) = delete;
    TGifEncoder& operator=(const TGifEncoder&) = delete;

    // A picture of the animation's size in the palette's colours, shown for delayMs (a
    // multiple of GifDelayUnitMs, at least GifShortestDelayMs).
    void AddFrame(const TBitmap& picture, int delayMs);
    // Writes the last frame and the file's end. Nothing may be added afterwards.
    void Finish();

private:
    struct TRect {
        int Left = 0;
        int Top = 0;
        int Width = 0;
        int Height = 0;
    };

    TRect ChangedRect(const TBitmap& picture) const;
    void WritePending();
    void Check(int gifResult);
    static int Output(GifFileType* gif, const std::uint8_t* bytes, int length);

    TByteSink& Sink;
    const TGifPalette& Palette;
    int Width;
    int Height;
    GifFileType* Gif = nullptr;
    std::exception_ptr SinkFailure; // what the sink raised inside giflib, raised again outside it
    bool Discarding = false;        // after a failure nothing more goes to the sink
    std::vector<std::uint32_t> Shown; // the picture as shown once the pending frame is
    bool HavePending = false;
    TRect Pending;
    int PendingDelayUnits = 0;
    std::vector<std::uint8_t> Row;
};
