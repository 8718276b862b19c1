// The floor of zarel-render's start-up: the least a program does that draws the picture's text.
// It finds the picture's two font families through fontconfig, opens each match with FreeType at
// the size the picture uses and renders one glyph one bit deep, as the drawing surface does, and
// nothing else: it frees nothing, links fontconfig and FreeType only, and writes one number.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace {

struct TFontUse {
    const char* Family;
    int PixelHeight;
};

// The header's and the labels' families, at their sizes on a 96 dpi picture.
constexpr TFontUse Fonts[] = {{"MS Sans Serif", 13}, {"Small Fonts", 7}};
constexpr char GlyphShown = 'n';

// The file fontconfig matches for a regular face of the family, or false.
bool MatchFile(FcConfig* config, const char* family, FcChar8** file, int* index, FcPattern** match)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    *match = FcFontMatch(config, pattern, &result);
    if (*match == nullptr || FcPatternGetString(*match, FC_FILE, 0, file) != FcResultMatch)
        return false;
    if (FcPatternGetInteger(*match, FC_INDEX, 0, index) != FcResultMatch)
        *index = 0;
    return true;
}

} // namespace

int main()
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    FT_Library library = nullptr;
    if (config == nullptr || FT_Init_FreeType(&library) != 0)
        return 1;
    int inked = 0;
    for (const TFontUse& use : Fonts) {
        FcChar8* file = nullptr;
        int index = 0;
        FcPattern* match = nullptr;
        FT_Face face = nullptr;
        if (!MatchFile(config, use.Family, &file, &index, &match)
            || FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0
            || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(use.PixelHeight)) != 0
            || FT_Load_Char(face, GlyphShown, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO | FT_LOAD_RENDER | FT_LOAD_MONOCHROME) != 0)
            return 1;
        inked += static_cast<int>(face->glyph->bitmap.rows);
    }
    // The glyphs' rows, so that the rendering cannot be left out.
    std::printf("%d\n", inked);
    return 0;
}
