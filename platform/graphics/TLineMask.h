#pragma once
// Solid lines of one colour gathered as marks, one byte per pixel, and painted in one pass. Such
// lines give the same pixels in any order and however often each is drawn, so they may be marked
// from several threads at once and kept from one drawing to the next. When the marks cannot be
// had, the lines go straight onto the bitmap instead, and nothing is kept.
//
// Lines of several colours (inks 1, 2, ... naming the colours of a list) keep that: where lines
// of two inks meet, the pixel takes the higher ink, whatever the order they came in. Drawn
// straight, a pixel's ink is told by its colour, so no ink's colour may be a colour of what lies
// under the lines.

#include "TColor.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class TBitmap;

class TLineMask {
public:
    // No line gathered, for the bitmap's size; lines are to be drawn in the colour.
    void Reset(TBitmap& bitmap, TColor color);
    // The same for lines of the inks, ink k in inks[k - 1]; the colours must outlive the mask's use.
    void Reset(TBitmap& bitmap, std::span<const TColor> inks);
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
    // The same in an ink, from 1 to the number of inks given to Reset.
    void AddLine(int x1, int y1, int x2, int y2, std::uint8_t ink);

    // Puts the colour on every marked pixel of a bitmap of the mask's size, with one change
    // notification when any pixel is marked (or, for lines drawn straight, when any was drawn).
    void PaintOnto(TBitmap& bitmap, TColor color) const;
    // The same in one pass with the paper on every other pixel: clearing and painting at once.
    // Only for lines held as marks.
    void PaintOnPaper(TBitmap& bitmap, TColor color, TColor paper) const;
    // PaintOnto for the rows top .. end - 1 alone, on one thread. Only for lines held as marks.
    void PaintRows(TBitmap& bitmap, TColor color, int top, int end) const;
    // The same three for lines of several inks, each marked pixel in its ink's colour.
    void PaintOnto(TBitmap& bitmap, std::span<const TColor> inks) const;
    void PaintOnPaper(TBitmap& bitmap, std::span<const TColor> inks, TColor paper) const;
    void PaintRows(TBitmap& bitmap, std::span<const TColor> inks, int top, int end) const;

private:
    // With inks, the marks name them; without, every mark is the colour.
    void Paint(TBitmap& bitmap, TColor color, const TColor* inks, const TColor* paper) const;
    void PaintRowsOf(TBitmap& bitmap, TColor color, const TColor* inks, int top, int end) const;

    int W = 0;
    int H = 0;
    std::unique_ptr<std::uint8_t[]> Marks;
    std::size_t Room = 0;
    TColor* Target = nullptr; // the bitmap's pixels while lines go straight onto it
    TColor TargetColor = 0;
    std::span<const TColor> TargetInks; // the inks' colours while lines of several go straight
    std::atomic<bool> DrewStraight = false;
};
