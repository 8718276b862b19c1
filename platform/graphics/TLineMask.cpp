#include "TLineMask.h"

#include "Errors.h"
#include "LineRaster.h"
#include "TBitmap.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <new>

void TLineMask::Reset(int width, int height)
{
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (size > Room) {
        Marks.reset();
        Room = 0;
        try {
            Marks.reset(new std::uint8_t[size]);
        } catch (const std::bad_alloc&) {
            W = H = 0;
            throw EOutOfMemory();
        }
        Room = size;
    }
    W = width;
    H = height;
    if (size > 0)
        std::memset(Marks.get(), 0, size);
}

void TLineMask::AddLine(int x1, int y1, int x2, int y2)
{
    std::uint8_t* marks = Marks.get();
    // Threads may mark the same pixel: relaxed atomic stores of one value make that well defined
    // and cost a plain store.
    LineRaster::Trace(x1, y1, x2, y2, W, H, [marks](std::int64_t index, std::int64_t) {
        std::atomic_ref<std::uint8_t>(marks[index]).store(1, std::memory_order_relaxed);
    });
}

void TLineMask::PaintOnto(TBitmap& bitmap, TColor color) const
{
    assert(bitmap.Width() == W && bitmap.Height() == H);
    const std::size_t size = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    const std::uint8_t* marks = Marks.get();
    TColor* pixels = bitmap.ScanLine(0);
    bool touched = false;
    constexpr std::size_t WordBytes = sizeof(std::uint64_t);
    std::size_t i = 0;
    while (i < size) {
        // Most of the picture is unmarked: eight marks are skipped at a time.
        if (i + WordBytes <= size) {
            std::uint64_t word = 0;
            std::memcpy(&word, marks + i, WordBytes);
            if (word == 0) {
                i += WordBytes;
                continue;
            }
        }
        const std::size_t end = std::min(size, i + WordBytes);
        for (; i < end; ++i) {
            if (marks[i]) {
                pixels[i] = color;
                touched = true;
            }
        }
    }
    if (touched)
        bitmap.Changed();
}
