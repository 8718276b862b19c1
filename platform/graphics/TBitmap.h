#pragma once
// A picture held in memory as 0x00RRGGBB pixels, rows top to bottom, with its drawing surface.
// A size that cannot be had raises EOutOfResources and leaves the bitmap as it was.

#include "TCanvas.h"
#include "TColor.h"
#include "platform/system/TUnsetAllocator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TBitmap {
public:
    // The longest side a bitmap may have: beyond it a picture is no longer a picture.
    static constexpr int MaxSide = 1 << 20;

    explicit TBitmap(const TSurfaceDefaults& defaults = {});
    // A copy has the same size, pixels and surface defaults, a fresh surface and no subscribers.
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap&) = delete;
    ~TBitmap();

    int Width() const { return W; }
    int Height() const { return H; }
    // Setting a dimension to its current value changes nothing and notifies no one. New pixels
    // are white.
    void SetWidth(int width);
    void SetHeight(int height);

    TCanvas& Canvas() { return *Surface; }

    TColor Pixel(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * W + x]; }
    const TColor* ScanLine(int y) const { return Pixels.data() + static_cast<std::size_t>(y) * W; }
    TColor* ScanLine(int y) { return Pixels.data() + static_cast<std::size_t>(y) * W; }

    // Change notification: raised by every drawing operation that changes pixels and by every
    // actual change of size.
    using TChangeHandler = std::function<void()>;
    int Subscribe(TChangeHandler handler);
    void Unsubscribe(int id);
    void Changed();

    const TSurfaceDefaults& Defaults() const { return SurfaceDefaults; }

private:
    void SetSize(int width, int height);

    int W = 0;
    int H = 0;
    // Pixels are left unset when the vector grows: SetSize fills them, a large picture on all
    // workers, which share its first touch of the memory too.
    std::vector<TColor, TUnsetAllocator<TColor>> Pixels;
    TSurfaceDefaults SurfaceDefaults;
    std::unique_ptr<TCanvas> Surface;
    std::vector<std::pair<int, TChangeHandler>> Subscribers;
    int NextSubscriberId = 1;
};
