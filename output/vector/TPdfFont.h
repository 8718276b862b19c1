#pragma once
// A font as a PDF page uses it: the glyphs its texts show, each with the character it stands for
// and its width, and at the end the objects that embed the font file cut down to those glyphs
// (a composite font whose character codes are the glyph indices, two bytes each, with a map from
// them to Unicode, so that readers can extract and search the text).

#include "TVectorFont.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TDeflater;
class TPdfDocument;

class TPdfFont {
public:
    // The font file of that font, at any size. The name is the one the page's resources give it.
    TPdfFont(const TVectorFont& font, std::string name);

    const std::string& Name() const { return ResourceName; }
    const TVectorFont& Source() const { return Font; }
    // Adds the glyphs as a PDF string to the content, and keeps them for the font file.
    void Show(const std::vector<TVectorGlyph>& glyphs, std::string& content);
    // The font's objects; returns the number of the one the page's resources name. Raises what
    // SubsetFontFile raises, and the document's failures.
    int Write(TPdfDocument& document, TDeflater& deflater) const;

private:
    struct TUse {
        char32_t Character;
        int Width; // in thousandths of the em
    };

    void Use(const TVectorGlyph& glyph);
    std::string BaseFontName() const;
    std::string Widths() const;
    std::string ToUnicode() const;
    struct TDescriptor {
        int Object;
        bool Cff; // outlines in CFF rather than TrueType
    };
    TDescriptor WriteDescriptor(TPdfDocument& document, TDeflater& deflater, const std::string& baseFont) const;

    const TVectorFont& Font;
    std::string ResourceName;
    std::vector<bool> Seen; // by glyph index
    std::map<std::uint32_t, TUse> Used;
};
