#include "TLineMask.h"

#include "LineRaster.h"
#include "TBitmap.h"
#include "platform/system/TWorkers.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <new>

namespace {

// Marks per part of the work on the whole mask split over the workers, and per block that
// painting looks at as one.
constexpr std::size_t BytesPerPart = std::size_t{1} << 18;
constexpr std::size_t BlockBytes = 64;

} // namespace

void TLineMask::Reset(TBitmap& bitmap, TColor color)
{
    W = bitmap.Width();
    H = bitmap.Height();
    Target = nullptr;
    DrewStraight = false;
    const std::size_t size = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    if (size > Room) {
        Marks.reset();
        Room = 0;
        try {
            Marks.reset(new std::uint8_t[size]);
            Room = size;
        } catch (const std::bad_alloc&) {
            // A quarter of the bitmap's memory more is not to be had: the picture still is.
            Target = bitmap.ScanLine(0);
            TargetColor = color;
            return;
        }
    }
    std::uint8_t* marks = Marks.get();
    TWorkers::ParallelFor(size, BytesPerPart, [marks](std::size_t first, std::size_t last) {
        std::memset(marks + first, 0, last - first);
    });
}

void TLineMask::AddLine(int x1, int y1, int x2, int y2)
{
    // Threads may reach the same pixel: relaxed atomic stores of one value make that well defined
    // and cost a plain store.
    if (Target) {
        TColor* pixels = Target;
        const TColor color = TargetColor;
        if (LineRaster::Trace(x1, y1, x2, y2, W, H, [pixels, color](std::int64_t index, std::int64_t) {
                std::atomic_ref<TColor>(pixels[index]).store(color, std::memory_order_relaxed);
            }))
            DrewStraight.store(true, std::memory_order_relaxed);
        return;
    }
    std::uint8_t* marks = Marks.get();
    LineRaster::Trace(x1, y1, x2, y2, W, H, [marks](std::int64_t index, std::int64_t) {
        std::atomic_ref<std::uint8_t>(marks[index]).store(1, std::memory_order_relaxed);
    });
}

void TLineMask::PaintOnto(TBitmap& bitmap, TColor color) const
{
    assert(bitmap.Width() == W && bitmap.Height() == H);
    if (Target) {
        if (DrewStraight)
            bitmap.Changed();
        return;
    }
    const std::size_t size = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    const std::uint8_t* marks = Marks.get();
    TColor* pixels = bitmap.ScanLine(0);
    std::atomic<bool> touched = false;
    TWorkers::ParallelFor(size, BytesPerPart, [&touched, marks, pixels, color](std::size_t first, std::size_t last) {
        bool any = false;
        for (std::size_t i = first; i < last; i += BlockBytes) {
            const std::size_t count = std::min(last - i, BlockBytes);
            // A block's marks are copied out first: then they cannot change with the pixels,
            // and the loops below become vector code.
            std::uint8_t block[BlockBytes] = {};
            std::memcpy(block, marks + i, count);
            std::uint8_t seen = 0;
            for (std::size_t j = 0; j < BlockBytes; ++j)
                seen |= block[j];
            if (seen == 0)
                continue; // most blocks of a picture hold no line
            any = true;
            TColor* row = pixels + i;
            const TColor ink = color;
            for (std::size_t j = 0; j < count; ++j) {
                // Marks are 0 or 1: all ones where marked, so the pixel takes the colour there.
                const TColor marked = TColor{0} - block[j];
                row[j] = (row[j] & ~marked) | (ink & marked);
            }
        }
        if (any)
            touched.store(true, std::memory_order_relaxed);
    });
    if (touched)
        bitmap.Changed();
}
