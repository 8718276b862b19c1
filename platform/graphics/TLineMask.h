#pragma once
// Solid lines of one colour gathered as marks, one byte per pixel, and painted in one pass. Such
// lines give the same pixels in any order and however often each is drawn, so they may be marked
// from several threads at once and kept from one drawing to the next.

#include "TColor.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class TBitmap;

class TLineMask {
public:
    // No pixel marked, on a grid of that size. Raises EOutOfMemory when the marks cannot be had.
    void Reset(int width, int height);
    int Width() const { return W; }
    int Height() const { return H; }

    // Marks the pixels TCanvas::Line draws for the same end points. Safe to call from several
    // threads at once.
    void AddLine(int x1, int y1, int x2, int y2);

    // Puts the colour on every marked pixel of a bitmap of the mask's size, with one change
    // notification when any pixel is marked.
    void PaintOnto(TBitmap& bitmap, TColor color) const;

private:
    int W = 0;
    int H = 0;
    std::unique_ptr<std::uint8_t[]> Marks;
    std::size_t Room = 0;
};
