#pragma once
// A font for the vector pictures: the very file the raster surface's font engine resolves for a
// family (stand-ins and fallbacks included), measured unhinted at an em height in picture units,
// as Cairo lays text out on a page: each character's advance in the font's design units, scaled
// to the em. Every kind of vector picture measures its text here, so that cells and positions
// agree between them; none needs Cairo to do so.

#include "platform/graphics/Font/TFontLookup.h"

#include <string>
#include <unordered_map>

// FreeType's handle, kept out of this header.
struct FT_FaceRec_;

class TVectorFont {
public:
    // Raises EFontError when no font at all can be loaded, EOutOfMemory when FreeType runs short.
    TVectorFont(const std::string& family, int pixelHeight);
    ~TVectorFont();
    TVectorFont(const TVectorFont&) = delete;
    TVectorFont& operator=(const TVectorFont&) = delete;

    int PixelHeight() const { return EmHeight; }
    double Ascent() const { return AscentUnits; }
    double Descent() const { return DescentUnits; }
    // The sum of the characters' advances, without kerning. Raises EEncodeError for text that is
    // not UTF-8 (noncharacters included, as Cairo has it).
    double TextWidth(const std::string& text) const;
    // The family the file names; empty when it names none.
    const TFontFamily& Family() const { return FileFamily; }
    // The font file, for drawing the text with a library of its own.
    const TFontFile& File() const { return FontFile; }

private:
    double Advance(char32_t character) const;

    int EmHeight;
    TFontFile FontFile;
    TFontFamily FileFamily;
    FT_FaceRec_* Face = nullptr;
    double AscentUnits = 0;
    double DescentUnits = 0;
    mutable std::unordered_map<char32_t, double> Advances; // measured once each
};
