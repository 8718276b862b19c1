#pragma once

#include <cstdint>
#include <span>
#include <string>

// One vertex of the figure as the model's readers see it: the vertex list stores these fields
// compactly, and hands out this view.
struct TVertex {
    double Angle = 0;                  // radians, counter-clockwise on the screen from +x
    std::string Label;                 // "0" and "1" only, at most 255 characters
    std::span<const std::int32_t> Edges; // indices of neighbours, in the order appended
};
