#include "TCanvas.h"

#include "TBitmap.h"

#include <cmath>

int TFont::CharHeight() const
{
    return static_cast<int>(std::lround(PixelsPerInch * Size / 72.0));
}

TCanvas::TCanvas(TBitmap& bitmap, const TSurfaceDefaults& defaults) : Bitmap(bitmap)
{
    Font.Color = defaults.TextColor;
    Font.PixelsPerInch = defaults.PixelsPerInch;
}
