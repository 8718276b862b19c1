#pragma once

#include <cstdint>

// An integer pixel position: origin at the top-left corner, x to the right, y downwards.
struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};
