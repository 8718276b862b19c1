#pragma once

#include <cstdint>

// An integer pixel position: origin at the top-left corner, x to the right, y downwards.
struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A point in real picture coordinates, for the vector pictures: the same axes, with integer
// values at the corners between pixels, so pixel (x, y) covers x .. x + 1 and y .. y + 1.
struct TRealPoint {
    double X = 0;
    double Y = 0;
};
