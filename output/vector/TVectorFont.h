#pragma once
// A font for the vector pictures: the very file the raster surface's font engine resolves for a
// family (stand-ins and fallbacks included), measured unhinted at an em height in picture units,
// as Cairo lays text out on a page. Every kind of vector picture measures its text here, so that
// cells and positions agree between them.

#include "platform/graphics/Font/TFontLookup.h"

#include <string>

struct _cairo_font_face;
struct _cairo_scaled_font;

class TVectorFont {
public:
    // Raises EFontError when no font at all can be loaded, EOutOfMemory when Cairo runs short.
    TVectorFont(const std::string& family, int pixelHeight);
    ~TVectorFont();
    TVectorFont(const TVectorFont&) = delete;
    TVectorFont& operator=(const TVectorFont&) = delete;

    int PixelHeight() const { return EmHeight; }
    double Ascent() const { return AscentUnits; }
    double Descent() const { return DescentUnits; }
    // The sum of the characters' advances, without kerning. Raises EEncodeError for text that is
    // not UTF-8.
    double TextWidth(const std::string& text) const;
    // The family the file names; empty when it names none.
    const TFontFamily& Family() const { return FileFamily; }
    // For drawing with Cairo.
    _cairo_font_face* Face() const { return CairoFace; }

private:
    int EmHeight;
    TFontFamily FileFamily;
    _cairo_font_face* CairoFace = nullptr;
    _cairo_scaled_font* Scaled = nullptr;
    double AscentUnits = 0;
    double DescentUnits = 0;
};
