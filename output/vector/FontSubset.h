#pragma once
// A font file cut down to the glyphs a document uses, by HarfBuzz's subsetter, which is loaded
// the first time a font is cut: a run that writes no PDF never loads it.

#include "platform/graphics/Font/TFontLookup.h"

#include <cstdint>
#include <set>
#include <vector>

struct TFontSubset {
    enum class TOutlines { TrueType, Cff };
    TOutlines Outlines = TOutlines::TrueType;
    // The cut font file: every glyph keeps its index, and those not asked for are left empty.
    std::vector<std::uint8_t> Bytes;
};

// The face's glyphs in the file, glyph 0 (the one for missing characters) always among them.
// Raises EEncodeError naming the file when HarfBuzz cannot be loaded, the file cannot be read or
// holds no outlines it can cut, EOutOfMemory when memory runs out.
TFontSubset SubsetFontFile(const TFontFile& file, const std::set<std::uint32_t>& glyphs);
