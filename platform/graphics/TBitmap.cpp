#include "TBitmap.h"

#include "platform/system/Errors.h"

#include "platform/system/MemoryBudget.h"
#include "platform/system/TWorkers.h"

#include <algorithm>
#include <new>

namespace {

// Beyond this a picture is no longer a picture: refuse before asking for the memory.
constexpr long long MaxPixelBytes = 1LL << 31;
// Pixels per part of a new picture's filling split over the workers: small, so that workers
// still waking up find parts left.
constexpr std::size_t PixelsPerPart = std::size_t{1} << 15;

} // namespace

TBitmap::TBitmap(const TSurfaceDefaults& defaults)
    : SurfaceDefaults(defaults), Surface(std::make_unique<TCanvas>(*this, defaults))
{
}

TBitmap::TBitmap(const TBitmap& other)
    : W(other.W), H(other.H), Pixels(other.Pixels), SurfaceDefaults(other.SurfaceDefaults),
      Surface(std::make_unique<TCanvas>(*this, other.SurfaceDefaults))
{
}

TBitmap::~TBitmap() = default;

void TBitmap::SetWidth(int width)
{
    if (width != W)
        SetSize(width, H);
}

void TBitmap::SetHeight(int height)
{
    if (height != H)
        SetSize(W, height);
}

void TBitmap::SetSize(int width, int height)
{
    if (width < 0 || height < 0 || width > MaxSide || height > MaxSide
        || static_cast<long long>(width) * height * static_cast<long long>(sizeof(TColor)) > MaxPixelBytes)
        throw EOutOfResources();
    const std::size_t pixelCount = static_cast<std::size_t>(width) * height;
    // Linux would rather kill the process than refuse the memory later: ask first. A picture
    // that does not grow gives back more than it takes, so it must not fail for want of room.
    if (pixelCount > Pixels.size() && !MemoryBudget::CanHave(pixelCount * sizeof(TColor)))
        throw EOutOfResources();
    decltype(Pixels) resized;
    try {
        resized.resize(pixelCount);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources();
    }
    // Keep what the old picture had where the two overlap, as a resized window keeps its image;
    // the rest is white.
    const int keepW = std::min(width, W);
    const int keepH = std::min(height, H);
    const auto rowsPerPart = static_cast<std::size_t>(std::max<std::size_t>(1, PixelsPerPart / std::max(1, width)));
    TWorkers::ParallelFor(static_cast<std::size_t>(height), rowsPerPart, [&](std::size_t first, std::size_t last) {
        for (auto y = static_cast<int>(first); y < static_cast<int>(last); ++y) {
            TColor* row = resized.data() + static_cast<std::size_t>(y) * width;
            // Rows past the old height have no old row to point at (none at all when it was empty).
            const int kept = y < keepH ? keepW : 0;
            if (kept > 0)
                std::copy_n(ScanLine(y), kept, row);
            std::fill(row + kept, row + width, clWhite);
        }
    });
    Pixels.swap(resized);
    W = width;
    H = height;
    Changed();
}

int TBitmap::Subscribe(TChangeHandler handler)
{
    Subscribers.emplace_back(NextSubscriberId, std::move(handler));
    return NextSubscriberId++;
}

void TBitmap::Unsubscribe(int id)
{
    std::erase_if(Subscribers, [id](const auto& entry) { return entry.first == id; });
}

void TBitmap::Changed()
{
    for (const auto& [id, handler] : Subscribers)
        handler();
}
