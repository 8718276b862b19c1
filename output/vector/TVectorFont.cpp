/*
 * Measures text against a font file through FreeType, without hinting, for drawing at a chosen em
 * height. The constructor resolves the file through the shared engine, opens a face of its own and
 * works out the ascent and descent; outline fonts are measured in design units, bitmap fonts in
 * pixels at the size set there, which later glyph loads depend on. TextWidth and Glyphs both walk
 * the text through ForEachGlyph, so a width and the glyphs' advances agree. Glyph measures a
 * character on first use and keeps the result.
 */
#include "TVectorFont.h"

#include "platform/graphics/Font/TFontEngine.h"
#include "platform/system/Errors.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <optional>
#include <string>

namespace {

// The next character of UTF-8 text at position, which it moves past; nullopt where the text is
// not UTF-8 as Cairo reads it: no overlong forms, surrogates, values past U+10FFFF or
// noncharacters (U+FDD0 to U+FDEF, and the last two of every plane).
std::optional<char32_t> NextCharacter(const std::string& text, std::size_t& position)
{
    // The caller must pass a position inside the text.
    const auto lead = static_cast<unsigned char>(text[position]);
    std::size_t length = 1;
    char32_t character = lead;
    char32_t least = 0;
    if (lead >= 0x80) {
        if ((lead & 0xE0) == 0xC0) {
            // least is the smallest value that needs this length; a smaller result is an overlong
            // form.
            length = 2, character = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, character = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, character = lead & 0x07, least = 0x10000;
        } else {
            // A continuation byte (0x80 to 0xBF) with no lead before it ends up here too.
            return std::nullopt;
        }
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (text.size() - position < length)
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[position + k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        // Each further byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC.
        character = (character << 6) | (next & 0x3F);
    }
    // The last mask ignores the plane, so it catches U+FFFE and U+1FFFF alike.
    if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)
        || (character >= 0xFDD0 && character <= 0xFDEF) || (character & 0xFFFE) == 0xFFFE)
        return std::nullopt;
    // Moves only on success; after nullopt the position is still that of the bad sequence.
    position += length;
    return character;
}

constexpr double FixedPointOne = 64; // 26.6 fixed point

} // namespace

TVectorFont::TVectorFont(const std::string& family, int pixelHeight) : EmHeight(pixelHeight)
{
    TFontEngine& engine = TFontEngine::Shared();
    FontFile = engine.Face(family, pixelHeight).File();
    FileFamily = FamilyOfFontFile(FontFile).value_or(TFontFamily{});
    // This object owns the face and releases it in the destructor.
    Face = engine.OpenFace(FontFile);
    ReadFacts();
    if (FT_IS_SCALABLE(Face)) {
        const double unitsPerEm = Face->units_per_EM;
        AscentUnits = Face->ascender / unitsPerEm * pixelHeight;
        // FreeType's descender is negative below the baseline; Descent is positive there. With
        // -400 of 2000 units at 20 pixels it is 4.
        DescentUnits = -Face->descender / unitsPerEm * pixelHeight;
        return;
    }
    // A font of bitmaps only: its metrics in pixels at the size the raster engine loaded.
    if (const FT_Error error = FT_Set_Pixel_Sizes(Face, 0, static_cast<FT_UInt>(pixelHeight)); error != 0) {
        // The destructor does not run when a constructor throws, so the face is released here.
        FT_Done_Face(Face);
        if (error == FT_Err_Out_Of_Memory)
            throw EOutOfMemory();
        throw EFontError("Cannot size font file " + FontFile.Path);
    }
    const FT_Size_Metrics& metrics = Face->size->metrics;
    // Dividing by the loaded size gives ems, which are then scaled to the requested height.
    AscentUnits = metrics.ascender / FixedPointOne / metrics.y_ppem * pixelHeight;
    DescentUnits = -metrics.descender / FixedPointOne / metrics.y_ppem * pixelHeight;
}

TVectorFont::~TVectorFont()
{
    FT_Done_Face(Face);
}

void TVectorFont::ReadFacts()
{
    FontFacts.FixedPitch = FT_IS_FIXED_WIDTH(Face);
    if (const char* name = FT_Get_Postscript_Name(Face); name != nullptr)
        FontFacts.PostScriptName = name;
    if (!FT_IS_SCALABLE(Face))
        return;
    FontFacts.UnitsPerEm = Face->units_per_EM;
    FontFacts.XMin = static_cast<int>(Face->bbox.xMin);
    FontFacts.YMin = static_cast<int>(Face->bbox.yMin);
    FontFacts.XMax = static_cast<int>(Face->bbox.xMax);
    FontFacts.YMax = static_cast<int>(Face->bbox.yMax);
    FontFacts.Ascender = Face->ascender;
    FontFacts.Descender = Face->descender;
}

const TVectorGlyph& TVectorFont::Glyph(char32_t character) const
{
    if (const auto found = Measured.find(character); found != Measured.end())
        return found->second;
    const bool scalable = FT_IS_SCALABLE(Face);
    TVectorGlyph glyph{character, FT_Get_Char_Index(Face, character)};
    // Design units, unhinted, for an outline font; pixels at the loaded size for a bitmap one.
    const FT_Int32 flags = scalable ? FT_LOAD_NO_SCALE : FT_LOAD_DEFAULT;
    const FT_Error error = FT_Load_Glyph(Face, glyph.Index, flags | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH);
    // Thrown before anything is stored, so a later call measures the character afresh.
    if (error == FT_Err_Out_Of_Memory)
        throw EOutOfMemory();
    if (error == 0) { // a glyph that cannot be loaded takes no room
        // Unscaled metrics are whole design units; only the bitmap font's are 26.6 and need
        // dividing.
        const double units = scalable ? Face->glyph->metrics.horiAdvance : Face->glyph->metrics.horiAdvance / FixedPointOne;
        const double unitsPerEm = scalable ? Face->units_per_EM : Face->size->metrics.x_ppem;
        // Scaled to the em as Cairo does it, to the last bit.
        glyph.EmAdvance = units * (1.0 / unitsPerEm);
        glyph.Advance = glyph.EmAdvance * EmHeight;
    }
    // References to elements of an unordered_map survive rehashing, so the result stays valid as
    // more characters are added.
    return Measured.emplace(character, glyph).first->second;
}

template <typename TVisit>
void TVectorFont::ForEachGlyph(const std::string& text, TVisit visit) const
{
    for (std::size_t position = 0; position < text.size();) {
        const std::optional<char32_t> character = NextCharacter(text, position);
        if (!character)
            throw EEncodeError("The text could not be measured: input string not valid UTF-8");
        visit(Glyph(*character));
    }
}

void TVectorFont::Glyphs(const std::string& text, std::vector<TVectorGlyph>& glyphs) const
{
    glyphs.clear();
    // If the text turns out invalid part-way, glyphs keeps the characters before the bad one.
    ForEachGlyph(text, [&](const TVectorGlyph& glyph) { glyphs.push_back(glyph); });
}

double TVectorFont::TextWidth(const std::string& text) const
{
    double width = 0;
    ForEachGlyph(text, [&](const TVectorGlyph& glyph) { width += glyph.Advance; });
    return width;
}
