#pragma once
// The colours an animation's pictures use, gathered picture by picture, for a GIF's one colour
// table. A GIF table holds at most 256 colours and has a power-of-two size from 2 on.

#include "platform/graphics/TColor.h"

#include <cstdint>
#include <vector>

class TBitmap;

class TGifPalette {
public:
    static constexpr std::size_t MaxColours = 256;

    // Adds the picture's colours not yet held, in the order met. Raises Exception when the
    // pictures use more colours than a GIF can hold.
    void Add(const TBitmap& picture);

    // The colours, each once, in the order met.
    const std::vector<TColor>& Colours() const { return List; }
    // The position of a colour that was added.
    std::uint8_t IndexOf(TColor colour) const;

private:
    void Insert(TColor colour);

    std::vector<TColor> List;
};
