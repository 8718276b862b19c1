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

// Marks per part of the work on the whole mask split over the workers.
constexpr std::size_t BytesPerPart = std::size_t{1} << 18;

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
    TWorkers::ParallelFor(size, BytesPerPart, [&](std::size_t first, std::size_t last) {
        constexpr std::size_t WordBytes = sizeof(std::uint64_t);
        bool any = false;
        std::size_t i = first;
        while (i < last) {
            // Most of the picture is unmarked: eight marks are skipped at a time.
            if (i + WordBytes <= last) {
                std::uint64_t word = 0;
                std::memcpy(&word, marks + i, WordBytes);
                if (word == 0) {
                    i += WordBytes;
                    continue;
                }
            }
            const std::size_t end = std::min(last, i + WordBytes);
            for (; i < end; ++i) {
                if (marks[i]) {
                    pixels[i] = color;
                    any = true;
                }
            }
        }
        if (any)
            touched.store(true, std::memory_order_relaxed);
    });
    if (touched)
        bitmap.Changed();
}
