#include "BitmapImage.h"

#include "platform/graphics/TBitmap.h"

#include <algorithm>

namespace {

constexpr QRgb OpaqueAlpha = 0xFF000000u;

} // namespace

QImage BitmapToImage(const TBitmap& bitmap)
{
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TColor* source = bitmap.ScanLine(y);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::transform(source, source + bitmap.Width(), target, [](TColor c) { return OpaqueAlpha | c; });
    }
    return image;
}
