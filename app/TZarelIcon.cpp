#include "TZarelIcon.h"

#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"

#include <cstddef>
#include <vector>

namespace {

constexpr int IconSize = 32;
constexpr int IconDimension = 4;
constexpr int StepsPerDimension = 4;
// A vertex circle covers a 4 x 4 box from (x - 2, y - 2); its white inside is the middle 2 x 2.
constexpr int DotOffset = 1;
constexpr int DotSize = 2;

void Construct(TZarel& model, int steps)
{
    for (int i = 0; i < steps; ++i) {
        switch (i % StepsPerDimension) {
        case 0: model.Scale(); break;
        case 1: model.Reflect(); break;
        case 2: model.Connect(); break;
        case 3: model.Complete(); break;
        }
    }
}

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
    Construct(model, IconDimension * StepsPerDimension);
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
