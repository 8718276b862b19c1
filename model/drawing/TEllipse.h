#pragma once
// An ellipse of the picture, axis-parallel: vertices lie on one, label anchors on a larger one.

#include <cstdint>

struct TEllipse {
    std::int32_t CenterX = 0;
    std::int32_t CenterY = 0;
    double SemiAxisX = 0;
    double SemiAxisY = 0;

    bool operator==(const TEllipse&) const = default;
};

// The ellipse scaled vertically about its centre by factor f: -1 mirrors it in its horizontal
// axis, 0 flattens it onto that axis.
constexpr TEllipse ScaledVertically(const TEllipse& ellipse, double f)
{
    return {ellipse.CenterX, ellipse.CenterY, ellipse.SemiAxisX, ellipse.SemiAxisY * f};
}
