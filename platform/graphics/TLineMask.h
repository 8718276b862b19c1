#pragma once
// Solid lines of one colour gathered as marks, one byte per pixel, and painted in one pass. Such
// lines give the same pixels in any order and however often each is drawn, so they may be marked
// from several threads at once and kept from one drawing to the next. When the marks cannot be
// had, the lines go straight onto the bitmap instead, and nothing is kept.

#include "TColor.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class TBitmap;

class TLineMask {
public:
    // No line gathered, for the bitmap's size; lines are to be drawn in the colour.
    void Reset(TBitmap& bitmap, TColor color);
    int Width() const { return W; }
    int Height() const { return H; }
    // Whether the lines are held as marks, to be painted again on a later drawing.
    bool Kept() const { return Target == nullptr; }
    // Takes a copy of another mask's marks, which must be kept. False, with nothing held, when
    // the memory for them cannot be had.
    bool CopyOf(const TLineMask& other);
    // Trades marks, sizes and all with the other mask.
    void Swap(TLineMask& other);
    // Whether marks for a bitmap of that many pixels are held already, needing no new memory.
    bool HasRoomFor(std::size_t pixels) const { return pixels <= Room; }

    // The pixels TCanvas::Line draws for the same end points. Safe to call from several threads
    // at once.
    void AddLine(int x1, int y1, int x2, int y2);

    // Puts the colour on every marked pixel of a bitmap of the mask's size, with one change
    // notification when any pixel is marked (or, for lines drawn straight, when any was drawn).
    void PaintOnto(TBitmap& bitmap, TColor color) const;
    // The same in one pass with the paper on every other pixel: clearing and painting at once.
    // Only for lines held as marks.
    void PaintOnPaper(TBitmap& bitmap, TColor color, TColor paper) const;
    // PaintOnto for the rows top .. end - 1 alone, on one thread. Only for lines held as marks.
    void PaintRows(TBitmap& bitmap, TColor color, int top, int end) const;

private:
    void Paint(TBitmap& bitmap, TColor color, const TColor* paper) const;

    int W = 0;
    int H = 0;
    std::unique_ptr<std::uint8_t[]> Marks;
    std::size_t Room = 0;
    TColor* Target = nullptr; // the bitmap's pixels while lines go straight onto it
    TColor TargetColor = 0;
    std::atomic<bool> DrewStraight = false;
};
