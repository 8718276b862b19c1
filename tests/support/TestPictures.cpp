/*
 * Builds bitmaps of a given size, fills them with a computed pattern or a list of pixels, and
 * flattens them again. PixelsOf and BitmapOf use the same row order, so one undoes the other.
 */
#include "TestPictures.h"

#include <cassert>
#include <cstddef>
#include <algorithm>

TBitmap MakeBitmap(int width, int height, const TSurfaceDefaults& defaults)
{
    TBitmap bitmap(defaults);
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
    return bitmap;
}

TColor TestColor(int x, int y)
{
    // The casts wrap modulo 256: x = 7 gives red 269, stored as 13, and y = 9 gives green -7,
    // stored as 249.
    return RGBColor(static_cast<std::uint8_t>(10 + 37 * x), static_cast<std::uint8_t>(200 - 23 * y),
                    static_cast<std::uint8_t>(3 + 11 * x + 59 * y));
}

TBitmap MakeTestPattern(int width, int height)
{
    TBitmap bitmap = MakeBitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.ScanLine(y)[x] = TestColor(x, y);
    return bitmap;
}

std::vector<TColor> PixelsOf(const TBitmap& bitmap)
{
    std::vector<TColor> pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
        pixels.insert(pixels.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width());
    return pixels;
}

TBitmap BitmapOf(int width, int height, const std::vector<TColor>& pixels)
{
    // The copying below relies on this length; a shorter list would be read past its end.
    assert(pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    TBitmap bitmap = MakeBitmap(width, height);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width, bitmap.ScanLine(y));
    return bitmap;
}
