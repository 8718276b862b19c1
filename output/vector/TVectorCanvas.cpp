/*
 * Caches fonts by family and pixel height for measuring and drawing.
 */
#include "TVectorCanvas.h"

#include <cassert>

TVectorCanvas::~TVectorCanvas() = default;

void TVectorCanvas::SetFont(const std::string& family, int pixelHeight)
{
    std::unique_ptr<TVectorFont>& font = Fonts[std::make_pair(family, pixelHeight)];
    // A throwing constructor leaves an empty entry, retried next time, and Current unchanged.
    if (!font)
        font = std::make_unique<TVectorFont>(family, pixelHeight);
    Current = font.get();
}

const TVectorFont& TVectorCanvas::Font() const
{
    assert(Current != nullptr);
    return *Current;
}
