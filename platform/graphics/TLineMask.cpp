#include "TLineMask.h"

#include "LineRaster.h"
#include "platform/system/MemoryBudget.h"
#include "platform/system/RelaxedAtomic.h"
#include "platform/system/TWorkers.h"
#include "TBitmap.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Marks per part of the work on the whole mask split over the workers, and per block that
// painting looks at as one. Parts are small, so that workers still waking up find parts left.
constexpr std::size_t BytesPerPart = std::size_t{1} << 15;
constexpr std::size_t BlockBytes = 64;

} // namespace

void TLineMask::Reset(TBitmap& bitmap, std::span<const TColor> inks)
{
    assert(!inks.empty());
    Reset(bitmap, inks[0]);
    TargetInks = inks;
}

void TLineMask::Reset(TBitmap& bitmap, TColor color)
{
    TargetInks = {};
    W = bitmap.Width();
    H = bitmap.Height();
    Target = nullptr;
    DrewStraight = false;
    const std::size_t size = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    if (size > Room) {
        Marks.reset();
        Room = 0;
        // A quarter of the bitmap's memory more may not be had: the picture still is. Linux
        // would rather kill the process than refuse the memory later, so it is asked first.
        if (MemoryBudget::CanHave(size)) {
            try {
                Marks.reset(new std::uint8_t[size]);
                Room = size;
            } catch (const std::bad_alloc&) {
            }
        }
        if (!Marks) {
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

bool TLineMask::CopyOf(const TLineMask& other)
{
    assert(other.Kept() && this != &other);
    const std::size_t size = static_cast<std::size_t>(other.W) * static_cast<std::size_t>(other.H);
    Target = nullptr;
    DrewStraight = false;
    W = H = 0;
    if (size > Room) {
        Marks.reset();
        Room = 0;
        if (!MemoryBudget::CanHave(size))
            return false;
        try {
            Marks.reset(new std::uint8_t[size]);
        } catch (const std::bad_alloc&) {
            return false;
        }
        Room = size;
    }
    std::uint8_t* marks = Marks.get();
    const std::uint8_t* from = other.Marks.get();
    TWorkers::ParallelFor(size, BytesPerPart, [marks, from](std::size_t first, std::size_t last) {
        std::memcpy(marks + first, from + first, last - first);
    });
    W = other.W;
    H = other.H;
    return true;
}

void TLineMask::Swap(TLineMask& other)
{
    std::swap(W, other.W);
    std::swap(H, other.H);
    Marks.swap(other.Marks);
    std::swap(Room, other.Room);
    std::swap(Target, other.Target);
    std::swap(TargetColor, other.TargetColor);
    std::swap(TargetInks, other.TargetInks);
    const bool straight = DrewStraight;
    DrewStraight = other.DrewStraight.load();
    other.DrewStraight = straight;
}

void TLineMask::AddLine(int x1, int y1, int x2, int y2)
{
    // Threads may reach the same pixel: relaxed atomic stores of one value make that well defined
    // and cost a plain store.
    if (Target) {
        TColor* pixels = Target;
        const TColor color = TargetColor;
        if (LineRaster::Trace(x1, y1, x2, y2, W, H, [pixels, color](std::int64_t index, std::int64_t) {
                RelaxedStore(pixels[index], color);
            }))
            DrewStraight.store(true, std::memory_order_relaxed);
        return;
    }
    std::uint8_t* marks = Marks.get();
    LineRaster::Trace(x1, y1, x2, y2, W, H, [marks](std::int64_t index, std::int64_t) {
        RelaxedStore(marks[index], std::uint8_t{1});
    });
}

void TLineMask::AddLine(int x1, int y1, int x2, int y2, std::uint8_t ink)
{
    assert(ink >= 1);
    // The higher ink wins: a pixel is raised to the line's ink unless it holds a higher one.
    if (Target) {
        assert(ink <= TargetInks.size());
        TColor* pixels = Target;
        const std::span<const TColor> inks = TargetInks;
        const TColor colour = inks[ink - 1];
        auto inkOf = [inks](TColor c) {
            const auto found = std::find(inks.begin(), inks.end(), c);
            return found == inks.end() ? 0 : static_cast<int>(found - inks.begin()) + 1;
        };
        if (LineRaster::Trace(x1, y1, x2, y2, W, H, [pixels, colour, ink, &inkOf](std::int64_t index, std::int64_t) {
                TColor& pixel = pixels[index];
                TColor now = RelaxedLoad(pixel);
                while (inkOf(now) < ink && !RelaxedCompareExchange(pixel, now, colour))
                    ;
            }))
            DrewStraight.store(true, std::memory_order_relaxed);
        return;
    }
    std::uint8_t* marks = Marks.get();
    LineRaster::Trace(x1, y1, x2, y2, W, H, [marks, ink](std::int64_t index, std::int64_t) {
        std::uint8_t& mark = marks[index];
        std::uint8_t now = RelaxedLoad(mark);
        while (now < ink && !RelaxedCompareExchange(mark, now, ink))
            ;
    });
}

namespace {

// Walks the pixels of [first, last): with paper, an unmarked pixel takes the paper; the marked
// ones go to paintBlock(row, marks) a block of BlockBytes at a time and, for the last few, to
// paintPixel(index, mark). True when any is marked.
template <typename TPaintBlock, typename TPaintPixel>
bool PaintMarked(const std::uint8_t* marks, TColor* pixels, std::size_t first, std::size_t last, const TColor* paper,
                 TPaintBlock paintBlock, TPaintPixel paintPixel)
{
    bool any = false;
    std::size_t i = first;
    for (; i + BlockBytes <= last; i += BlockBytes) {
        // A block's marks are copied out first, whole words of a fixed size: then they cannot
        // change with the pixels, and the loops over them become vector code.
        std::uint64_t words[BlockBytes / sizeof(std::uint64_t)];
        std::memcpy(words, marks + i, BlockBytes);
        std::uint64_t seen = 0;
        for (const std::uint64_t word : words)
            seen |= word;
        TColor* row = pixels + i;
        if (seen == 0) {
            // Most blocks of a picture hold no line.
            if (paper)
                std::fill(row, row + BlockBytes, *paper);
            continue;
        }
        any = true;
        std::uint8_t block[BlockBytes];
        std::memcpy(block, words, BlockBytes);
        paintBlock(row, block);
    }
    // The last few pixels, one at a time.
    for (; i < last; ++i) {
        if (marks[i]) {
            paintPixel(i, marks[i]);
            any = true;
        } else if (paper) {
            pixels[i] = *paper;
        }
    }
    return any;
}

// Puts the ink on the marked pixels of [first, last) and, with paper, the paper on the others;
// true when any is marked.
bool PaintRange(const std::uint8_t* marks, TColor* pixels, std::size_t first, std::size_t last, TColor ink,
                const TColor* paper)
{
    return PaintMarked(
        marks, pixels, first, last, paper,
        [ink, paper](TColor* row, const std::uint8_t (&block)[BlockBytes]) {
            // Marks are 0 or 1: all ones where marked, so the pixel takes the ink there.
            if (paper) {
                const TColor ground = *paper;
                for (std::size_t j = 0; j < BlockBytes; ++j)
                    row[j] = (ground & ~(TColor{0} - block[j])) | (ink & (TColor{0} - block[j]));
            } else {
                for (std::size_t j = 0; j < BlockBytes; ++j)
                    row[j] = (row[j] & ~(TColor{0} - block[j])) | (ink & (TColor{0} - block[j]));
            }
        },
        [pixels, ink](std::size_t i, std::uint8_t) { pixels[i] = ink; });
}

// PaintRange for marks that name inks: each marked pixel takes its ink's colour.
bool PaintInkRange(const std::uint8_t* marks, TColor* pixels, std::size_t first, std::size_t last, const TColor* inks,
                   const TColor* paper)
{
    return PaintMarked(
        marks, pixels, first, last, paper,
        [inks, paper](TColor* row, const std::uint8_t (&block)[BlockBytes]) {
            for (std::size_t j = 0; j < BlockBytes; ++j) {
                if (block[j])
                    row[j] = inks[block[j] - 1];
                else if (paper)
                    row[j] = *paper;
            }
        },
        [pixels, inks](std::size_t i, std::uint8_t mark) { pixels[i] = inks[mark - 1]; });
}

// One of the two, as the marks are.
bool PaintMarks(const std::uint8_t* marks, TColor* pixels, std::size_t first, std::size_t last, TColor color,
                const TColor* inks, const TColor* paper)
{
    return inks ? PaintInkRange(marks, pixels, first, last, inks, paper)
                : PaintRange(marks, pixels, first, last, color, paper);
}

} // namespace

void TLineMask::PaintOnto(TBitmap& bitmap, TColor color) const
{
    Paint(bitmap, color, nullptr, nullptr);
}

void TLineMask::PaintOnPaper(TBitmap& bitmap, TColor color, TColor paper) const
{
    Paint(bitmap, color, nullptr, &paper);
}

void TLineMask::PaintOnto(TBitmap& bitmap, std::span<const TColor> inks) const
{
    Paint(bitmap, 0, inks.data(), nullptr);
}

void TLineMask::PaintOnPaper(TBitmap& bitmap, std::span<const TColor> inks, TColor paper) const
{
    Paint(bitmap, 0, inks.data(), &paper);
}

void TLineMask::Paint(TBitmap& bitmap, TColor color, const TColor* inks, const TColor* paper) const
{
    assert(bitmap.Width() == W && bitmap.Height() == H);
    assert(Kept() || !paper);
    if (Target) {
        if (DrewStraight)
            bitmap.Changed();
        return;
    }
    const std::size_t size = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    const std::uint8_t* marks = Marks.get();
    TColor* pixels = bitmap.ScanLine(0);
    std::atomic<bool> touched = false;
    TWorkers::ParallelFor(size, BytesPerPart, [&touched, marks, pixels, color, inks, paper](std::size_t first, std::size_t last) {
        if (PaintMarks(marks, pixels, first, last, color, inks, paper))
            touched.store(true, std::memory_order_relaxed);
    });
    if (touched || (paper && size > 0))
        bitmap.Changed();
}

void TLineMask::PaintRows(TBitmap& bitmap, TColor color, int top, int end) const
{
    PaintRowsOf(bitmap, color, nullptr, top, end);
}

void TLineMask::PaintRows(TBitmap& bitmap, std::span<const TColor> inks, int top, int end) const
{
    PaintRowsOf(bitmap, 0, inks.data(), top, end);
}

void TLineMask::PaintRowsOf(TBitmap& bitmap, TColor color, const TColor* inks, int top, int end) const
{
    assert(bitmap.Width() == W && bitmap.Height() == H && Kept());
    top = std::clamp(top, 0, H);
    end = std::clamp(end, top, H);
    const auto first = static_cast<std::size_t>(top) * static_cast<std::size_t>(W);
    const auto last = static_cast<std::size_t>(end) * static_cast<std::size_t>(W);
    if (PaintMarks(Marks.get(), bitmap.ScanLine(0), first, last, color, inks, nullptr))
        bitmap.Changed();
}
