#pragma once
// The drawing surface of a bitmap. Its pen, brush and font keep their settings from one call to
// the next. Coordinates are integer pixels; everything outside the bitmap is clipped. A box
// (x1, y1, x2, y2) covers columns x1 .. x2-1 and rows y1 .. y2-1.

#include "TColor.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TBitmap;
class TFontFace;
struct TGlyph;

enum class TPenStyle { psSolid, psDot };

// The pen is always 1 pixel wide.
struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = TPenStyle::psSolid;
};

// The brush is always solid.
struct TBrush {
    TColor Color = clWhite;
};

// A point is 1/72 inch. A picture pixel is 1/96 inch wherever no screen says otherwise: in the
// renderer, in the tests and in the resolution the picture files state.
inline constexpr double PointsPerInch = 72.0;
inline constexpr int StandardPixelsPerInch = 96;

// A regular (not bold, italic, underlined or struck out) font requested by family name.
// Size is in points; the character height in pixels is PixelsPerInch * Size / 72, rounded.
struct TFont {
    std::string Name = "MS Sans Serif";
    int Size = 8;
    TColor Color = clBlack;
    int PixelsPerInch = StandardPixelsPerInch;

    // The character height in pixels (the height without internal leading).
    int CharHeight() const;
    // The height a face is loaded at: the character height, but at least one pixel.
    int FaceHeight() const;
};

// What a new surface starts with: the caller's text colour and screen resolution.
struct TSurfaceDefaults {
    TColor TextColor = clBlack;
    int PixelsPerInch = StandardPixelsPerInch;
};

// The glyphs of a few characters in the font as it was when the set was made, found once, for
// writing many texts made of them without a look-up per character.
struct TGlyphSet {
    // An inked pixel: its column from the glyph's pen position, its row from the text cell's top.
    struct TInk {
        int Column;
        int Row;
    };
    TFontFace* Face = nullptr;
    std::vector<const TGlyph*> Glyphs; // in the order of the characters asked for
    std::vector<std::vector<TInk>> Ink; // each glyph's inked pixels within the cell's rows
};

class TCanvas {
public:
    TCanvas(TBitmap& bitmap, const TSurfaceDefaults& defaults);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    // Border in the pen, inside in the brush.
    void Rectangle(int x1, int y1, int x2, int y2);
    // The ellipse inscribed in the box, outlined with the pen and filled with the brush.
    void Ellipse(int x1, int y1, int x2, int y2);
    // Ellipses inscribed in boxes of one size, width by height with box i's top-left corner at
    // corners[i], as Ellipse draws them one after another; for small boxes the picture is split
    // over the workers in tiles. One change notification, or one for each box where they are
    // drawn one by one (large boxes, no memory for the tiles).
    struct TCorner {
        int X, Y;
    };
    void EllipseAll(std::span<const TCorner> corners, int width, int height);
    // Every pixel of the line but its end point (x2, y2), in the pen's colour and style.
    void Line(int x1, int y1, int x2, int y2);
    // Fills the text cell (TextWidth by TextHeight at (x, y)) with the brush, then draws the
    // characters in the font's colour, one bit deep, clipped to the cell. Empty text draws nothing.
    // Text is UTF-8.
    void TextOut(int x, int y, const std::string& text);
    // The same for a text of glyphs from the set, each given by its number in the set.
    void TextOut(int x, int y, const TGlyphSet& set, std::span<const std::uint8_t> glyphNumbers);
    // Many texts of glyphs from the set, all of the same number of glyphs, written as TextOut
    // writes them one after another: text i at corners[i], its glyph numbers put by
    // numbersOf(i, numbers). The picture is split over the workers in tiles, each writing what
    // the texts leave within it, so numbersOf is called from several threads at once (and once
    // for each tile a text reaches). One change notification; where the memory for the tiles
    // cannot be had, the texts are written one by one, with one each.
    using TGlyphNumbersOf = std::function<void(std::size_t i, std::uint8_t* numbers)>;
    void TextOutAll(std::span<const TCorner> corners, const TGlyphSet& set, std::size_t length,
                    const TGlyphNumbersOf& numbersOf);
    // The glyphs of the characters in the current font.
    TGlyphSet GlyphSet(std::u32string_view characters);
    // The sum of the characters' advance widths, with no kerning: the width of a string is the
    // sum of the widths of its characters measured one by one.
    int TextWidth(const std::string& text);
    // The height of the font's text cell (ascent plus descent, internal leading included), the
    // same for every text. Measuring raises EFontError when no font at all can be loaded.
    int TextHeight(const std::string& text);

    // The colour of a dotted line's gaps: the brush as it was when a filled shape or a text last
    // used it.
    TColor BackgroundColor() const { return Background; }

private:
    TFontFace& CurrentFace();
    // Writes the glyphs, the i-th being glyph(i), in the face's text cell at (x, y).
    template <typename GlyphAt>
    void WriteGlyphs(int x, int y, TFontFace& face, std::size_t count, GlyphAt glyph, const TGlyphSet* set = nullptr,
                     std::span<const std::uint8_t> glyphNumbers = {});

    TBitmap& Bitmap;
    TColor Background = clWhite;

};
