#pragma once
// The pixels of a line: the one rule every line drawn here follows.
//
// The major axis is the one with the larger extent n (x on a tie); the k-th pixel, k = 0 .. n-1,
// lies k steps along it and floor((2 k m + n) / 2n) steps along the other axis (m being that
// axis's extent: the nearest pixel, halves away from the start), so the end point (k = n) is
// never drawn. Clipping only narrows the range of k.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace LineRaster {

// The range of t in [0, length) for which start + step * t lies in [0, size); step is -1, 0 or 1.
inline std::pair<std::int64_t, std::int64_t> ClipRun(std::int64_t start, int step, std::int64_t length,
                                                     std::int64_t size)
{
    std::int64_t lo = 0, hi = length;
    if (step == 0) {
        if (start < 0 || start >= size)
            hi = 0;
    } else if (step > 0) {
        lo = std::max(lo, -start);
        hi = std::min(hi, size - start);
    } else {
        lo = std::max(lo, start - size + 1);
        hi = std::min(hi, start + 1);
    }
    return {lo, std::max(lo, hi)};
}

// The minor offset floor((2 k m + n) / 2n) and its remainder. 2 k m + n < 2 n^2 + n, which fits in
// 64 bits below MaxNarrowExtent; only a line across most of the 32-bit range needs 128 bits.
struct TOffset {
    std::int64_t Steps;
    std::int64_t Remainder;
};
inline constexpr std::int64_t MaxNarrowExtent = std::int64_t{1} << 31;

inline TOffset MinorOffset(std::int64_t k, std::int64_t m, std::int64_t n)
{
    if (n < MaxNarrowExtent) {
        const auto numerator = static_cast<std::uint64_t>(2 * k) * static_cast<std::uint64_t>(m) + static_cast<std::uint64_t>(n);
        const auto divisor = static_cast<std::uint64_t>(2 * n);
        return {static_cast<std::int64_t>(numerator / divisor), static_cast<std::int64_t>(numerator % divisor)};
    }
    __extension__ typedef unsigned __int128 TWide;
    const TWide numerator = TWide(2 * k) * TWide(m) + TWide(n);
    return {static_cast<std::int64_t>(numerator / TWide(2 * n)), static_cast<std::int64_t>(numerator % TWide(2 * n))};
}

// Calls plot(index, k) for each pixel of the line from (x1, y1) to (x2, y2) that lies in a grid of
// width x height pixels, in order of k, index being y * width + x. True when it plotted any.
// A line between two pixels of the grid lies in it whole and needs no clipping at all.
template <typename Plot>
bool Trace(int x1, int y1, int x2, int y2, int width, int height, Plot plot)
{
    const std::int64_t dx = std::int64_t{x2} - x1;
    const std::int64_t dy = std::int64_t{y2} - y1;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::int64_t n = xMajor ? std::abs(dx) : std::abs(dy);
    if (n == 0)
        return false;
    const std::int64_t m = xMajor ? std::abs(dy) : std::abs(dx);
    const std::int64_t majorStart = xMajor ? x1 : y1;
    const std::int64_t minorStart = xMajor ? y1 : x1;
    const int majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int minorStep = (xMajor ? dy : dx) >= 0 ? 1 : -1;

    const auto inside = [width, height](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };
    std::int64_t kFirst = 0;
    std::int64_t kEnd = n;
    if (!inside(x1, y1) || !inside(x2, y2)) {
        const std::int64_t majorSize = xMajor ? width : height;
        const std::int64_t minorSize = xMajor ? height : width;
        // The major axis bounds k directly; the minor offset grows with k, so its bounds are
        // found by bisection.
        const auto [kLo, kHi] = ClipRun(majorStart, majorStep, n, majorSize);
        const auto [fLo, fHi] = ClipRun(minorStart, minorStep, m + 1, minorSize);
        auto firstWithOffsetAtLeast = [m, n](std::int64_t f, std::int64_t lo, std::int64_t hi) {
            while (lo < hi) {
                const std::int64_t mid = lo + (hi - lo) / 2;
                if (MinorOffset(mid, m, n).Steps >= f)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            return lo;
        };
        kFirst = firstWithOffsetAtLeast(fLo, kLo, kHi);
        kEnd = fHi > fLo ? firstWithOffsetAtLeast(fHi, kFirst, kHi) : kFirst;
        if (kFirst >= kEnd)
            return false;
    }

    // Walk from kFirst with the error term of the formula above, stepping the index directly.
    const TOffset start = kFirst == 0 ? TOffset{0, n} : MinorOffset(kFirst, m, n);
    const std::int64_t major = majorStart + majorStep * kFirst;
    const std::int64_t minor = minorStart + minorStep * start.Steps;
    std::int64_t index = xMajor ? minor * width + major : major * width + minor;
    const std::int64_t majorDelta = xMajor ? majorStep : std::int64_t{majorStep} * width;
    const std::int64_t minorDelta = xMajor ? std::int64_t{minorStep} * width : minorStep;
    std::int64_t remainder = start.Remainder;
    for (std::int64_t k = kFirst; k < kEnd; ++k) {
        plot(index, k);
        index += majorDelta;
        remainder += 2 * m;
        if (remainder >= 2 * n) {
            remainder -= 2 * n;
            index += minorDelta;
        }
    }
    return true;
}

} // namespace LineRaster
