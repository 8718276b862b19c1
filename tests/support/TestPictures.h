#pragma once
// Small pictures for the tests: a white bitmap of a size, and a pattern whose every pixel has a
// colour of its own, so that a pixel that lands in the wrong place or loses a channel shows.

#include "platform/graphics/TBitmap.h"

#include <vector>

TBitmap MakeBitmap(int width, int height, const TSurfaceDefaults& defaults = {});

// A colour that differs in each channel for every pixel of a small picture.
TColor TestColor(int x, int y);

// A bitmap of that size with TestColor at every pixel.
TBitmap MakeTestPattern(int width, int height);

// The picture's pixels in one list, rows top to bottom, for comparing whole pictures.
std::vector<TColor> PixelsOf(const TBitmap& bitmap);

// The other way: a bitmap of those pixels (rows top to bottom, width x height of them), so that
// a picture read back from a file can be compared with SamePicture.
TBitmap BitmapOf(int width, int height, const std::vector<TColor>& pixels);
