#pragma once
// Fonts for the drawing surface: a family name and a character height in pixels become a FreeType
// face, and characters become cached one-bit glyph images. Not thread-safe: all drawing happens
// on one thread.

#include "TFontLookup.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

// FreeType's own handles, kept out of this header.
struct FT_LibraryRec_;
struct FT_FaceRec_;

// One rendered character. Ink holds Width x Height cells, rows top to bottom, 1 where the
// character is drawn. Left and Top place the image relative to the pen position on the baseline
// (Top counts upwards); Advance is how far the pen moves on, in whole pixels.
struct TGlyph {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Advance = 0;
    std::vector<std::uint8_t> Ink;
};

// A face at one pixel size. Ascent and Descent are whole pixels above and below the baseline;
// together they make the text cell's height, internal leading included.
class TFontFace {
public:
    TFontFace(FT_LibraryRec_* library, const TFontFile& file, int pixelHeight);
    TFontFace(const TFontFace&) = delete;
    TFontFace& operator=(const TFontFace&) = delete;
    ~TFontFace();

    const TFontFile& File() const { return FontFile; }
    int Ascent() const { return AscentPx; }
    int Descent() const { return DescentPx; }
    int CellHeight() const { return AscentPx + DescentPx; }
    // The character's glyph; one the font lacks gets the font's replacement glyph.
    const TGlyph& Glyph(char32_t character);

private:
    FT_FaceRec_* Face = nullptr;
    TFontFile FontFile;
    int AscentPx = 0;
    int DescentPx = 0;
    std::unordered_map<char32_t, TGlyph> Glyphs;
};

class TFontEngine {
public:
    using TLookup = std::function<std::optional<TFontFile>(const std::string& family)>;

    // The lookup turns a family name into a font file; the system's font configuration by default.
    explicit TFontEngine(TLookup lookup = MatchFontFile);
    TFontEngine(const TFontEngine&) = delete;
    TFontEngine& operator=(const TFontEngine&) = delete;
    ~TFontEngine();

    // The engine every drawing surface uses.
    static TFontEngine& Shared();

    // The face for the family with characters pixelHeight pixels high (the em height). When the
    // family's match cannot be loaded the general fallbacks are tried; when none loads this raises
    // EFontError naming the family.
    TFontFace& Face(const std::string& family, int pixelHeight);

    // The file's face, not sized, for a caller that measures it in a way of its own; it frees the
    // face with FT_Done_Face. Raises EOutOfMemory, or EFontError for a file that cannot be loaded.
    FT_FaceRec_* OpenFace(const TFontFile& file);

private:
    TFontFace* Load(const TFontFile& file, int pixelHeight);

    TLookup Lookup;
    FT_LibraryRec_* Library = nullptr;
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<TFontFace>> Faces;
    std::map<std::pair<std::string, int>, TFontFace*> ByFamily;
};
