#include "TZarelIcon.h"

#include "model/ConstructionCycle.h"
#include "model/drawing/PictureLayout.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"

#include <cstddef>
#include <vector>

namespace {

constexpr int IconSize = 32;
constexpr int IconDimension = 4;
// A vertex circle's 1-pixel outline lies on its box from (x - r, y - r) to (x + r, y + r),
// end excluded; its white inside is what the outline leaves of that box.
constexpr int DotOffset = DotRadius - 1;
constexpr int DotSize = 2 * DotRadius - 2;

// Which pixels are the white insides of the vertex circles, as opposed to white ground.
std::vector<bool> DotPixels(const TZarel& model)
{
    std::vector<bool> dots(static_cast<std::size_t>(IconSize) * IconSize, false);
    const TFigure& figure = model.Vertices();
    for (std::size_t k = 0; k < figure.Count(); ++k) {
        const TPoint centre = model.PlotPosition(figure.Angle(k), model.RadiusX(), model.RadiusY());
        for (int y = centre.Y - DotOffset; y < centre.Y - DotOffset + DotSize; ++y)
            for (int x = centre.X - DotOffset; x < centre.X - DotOffset + DotSize; ++x)
                if (x >= 0 && x < IconSize && y >= 0 && y < IconSize)
                    dots[static_cast<std::size_t>(y) * IconSize + x] = true;
    }
    return dots;
}

} // namespace

TBitmap DrawZarelIcon()
{
    TBitmap bitmap;
    bitmap.SetHeight(IconSize);
    bitmap.SetWidth(IconSize);
    TZarel model(bitmap);
    model.SetConstructionOff();
    model.SetLabelsOff();
    PerformSteps(model, IconDimension * StepsPerCycle);
    // An icon has no room for the "n=" header: the ground and the graph alone.
    model.ClearPicture();
    model.DrawGraph();

    const std::vector<bool> dots = DotPixels(model);
    for (int y = 0; y < IconSize; ++y) {
        TColor* row = bitmap.ScanLine(y);
        for (int x = 0; x < IconSize; ++x)
            if (row[x] == clWhite && !dots[static_cast<std::size_t>(y) * IconSize + x])
                row[x] = ZarelIconClear;
    }
    return bitmap;
}
