#pragma once
// A picture's pixels in one list, rows top to bottom, for comparing whole pictures.

#include "platform/graphics/TBitmap.h"

#include <vector>

inline std::vector<TColor> PixelsOf(const TBitmap& bitmap)
{
    std::vector<TColor> pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
        pixels.insert(pixels.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width());
    return pixels;
}
