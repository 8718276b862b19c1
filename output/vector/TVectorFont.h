#pragma once
// A font for the vector pictures: the very file the raster surface's font engine resolves for a
// family (stand-ins and fallbacks included), measured unhinted at an em height in picture units,
// as Cairo lays text out on a page: each character's advance in the font's design units, scaled
// to the em. Every kind of vector picture measures its text here, so that cells and positions
// agree between them; none needs Cairo to do so.

#include "platform/graphics/Font/TFontLookup.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// FreeType's handle, kept out of this header.
struct FT_FaceRec_;

// One character of a text as the font draws it.
struct TVectorGlyph {
    char32_t Character = 0;
    std::uint32_t Index = 0; // the glyph in the font file; 0 where the font has none
    double Advance = 0;      // in units, as TextWidth adds it
    double EmAdvance = 0;    // in ems: the advance in the font's design units over its em
};

// What a document that embeds the font file says about it, in the font's design units (all 0 but
// the name and pitch for a font of bitmaps only).
struct TVectorFontFacts {
    std::string PostScriptName; // empty when the file names none
    int UnitsPerEm = 0;
    int XMin = 0, YMin = 0, XMax = 0, YMax = 0; // the box round every glyph
    int Ascender = 0, Descender = 0;            // the descender below the baseline is negative
    bool FixedPitch = false;
};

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
    // The text's characters in order with their glyphs, measured as TextWidth measures them, into
    // glyphs (cleared first). Raises as TextWidth does.
    void Glyphs(const std::string& text, std::vector<TVectorGlyph>& glyphs) const;
    const TVectorFontFacts& Facts() const { return FontFacts; }
    // The family the file names; empty when it names none.
    const TFontFamily& Family() const { return FileFamily; }
    // The font file, for drawing the text with a library of its own.
    const TFontFile& File() const { return FontFile; }

private:
    void ReadFacts();
    const TVectorGlyph& Glyph(char32_t character) const;
    template <typename TVisit> void ForEachGlyph(const std::string& text, TVisit visit) const;

    int EmHeight;
    TFontFile FontFile;
    TFontFamily FileFamily;
    FT_FaceRec_* Face = nullptr;
    double AscentUnits = 0;
    double DescentUnits = 0;
    TVectorFontFacts FontFacts;
    mutable std::unordered_map<char32_t, TVectorGlyph> Measured; // once each
};
