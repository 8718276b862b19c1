/*
 * Gathers distinct colours in a list whose order fixes each colour's table index, so an index
 * stays valid while later pictures are added.
 */
#include "TGifPalette.h"

#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"

#include <algorithm>
#include <cassert>

void TGifPalette::Add(const TBitmap& picture)
{
    // Pictures hold long runs of one colour: only a change of colour needs a look at the list.
    bool started = false;
    TColor last = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        const TColor* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            if (started && row[x] == last)
                continue;
            started = true;
            last = row[x];
            Insert(last);
        }
    }
}

void TGifPalette::Insert(TColor colour)
{
    if (std::find(List.begin(), List.end(), colour) != List.end())
        return;
    // Checked after the search, so a full list still takes pictures that repeat its 256 colours.
    if (List.size() == MaxColours)
        throw Exception("An animation can show at most 256 colours");
    List.push_back(colour);
}

std::uint8_t TGifPalette::IndexOf(TColor colour) const
{
    const auto found = std::find(List.begin(), List.end(), colour);
    assert(found != List.end());
    // With at most 256 entries the position is 0 to 255, which fits the byte.
    return static_cast<std::uint8_t>(found - List.begin());
}
