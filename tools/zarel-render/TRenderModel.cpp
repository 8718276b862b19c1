/*
 * Sizes the bitmap before the model is built on it, then turns off what the options hide, each
 * time resizing to the same size to redraw the picture.
 */
#include "TRenderModel.h"

namespace {

TBitmap SizedBitmap(const TRenderOptions& options)
{
    TBitmap bitmap;
    bitmap.SetWidth(options.Width);
    bitmap.SetHeight(options.Height);
    return bitmap;
}

} // namespace

TRenderModel::TRenderModel(const TRenderOptions& options) : Picture(SizedBitmap(options)), Zarel(Picture)
{
    if (!options.ShowConstruction) {
        Zarel.SetConstructionOff();
        Zarel.Resize(options.Width, options.Height);
    }
    if (!options.ShowLabels) {
        Zarel.SetLabelsOff();
        Zarel.Resize(options.Width, options.Height);
    }
}
