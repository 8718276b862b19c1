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
