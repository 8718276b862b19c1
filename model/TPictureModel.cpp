/*
 * Builds a bitmap at its full size and hands it to the model, which measures it and draws on it
 * while being constructed.
 */
#include "TPictureModel.h"

namespace {

TBitmap SizedBitmap(std::int32_t width, std::int32_t height)
{
    TBitmap bitmap;
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
    return bitmap;
}

} // namespace

TPictureModel::TPictureModel(std::int32_t width, std::int32_t height, bool construction, bool labels,
                             bool edgeColours)
    : Picture(SizedBitmap(width, height)), Zarel(Picture)
{
    // Only a switch that differs from the model's defaults costs another drawing.
    if (!construction) {
        Zarel.SetConstructionOff();
        Zarel.Resize(width, height);
    }
    if (!labels) {
        Zarel.SetLabelsOff();
        Zarel.Resize(width, height);
    }
    if (edgeColours) {
        Zarel.SetEdgeColoursOn();
        Zarel.Resize(width, height);
    }
}
