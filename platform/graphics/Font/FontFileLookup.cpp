#include "TFontLookup.h"

// A build without a font configuration: the font file the build names (ZAREL_FONT_FILE) serves
// every family, and FreeType reads what the file calls its face.

#include <ft2build.h>
#include FT_FREETYPE_H

// There is no configuration to share.
void ShareProcessFontConfiguration() {}

std::optional<TFontFile> MatchFontFile(const std::string&)
{
    return TFontFile{ZAREL_FONT_FILE, 0};
}

std::optional<TFontFamily> FamilyOfFontFile(const TFontFile& file)
{
    RequireFileDescriptor();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return std::nullopt;
    std::optional<TFontFamily> family;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.Path.c_str(), file.Index, &face) == 0) {
        // The typographic family where the file names one, else its family, in English.
        if (face->family_name != nullptr && *face->family_name != 0)
            family = TFontFamily{face->family_name, FT_IS_FIXED_WIDTH(face) != 0};
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return family;
}
