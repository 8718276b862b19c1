/*
 * Copies a bitmap row by row into a new QImage through a per-pixel rule that sets the alpha, and
 * converts single colours channel by channel.
 */
#include "BitmapImage.h"

#include "platform/graphics/TBitmap.h"

#include <algorithm>

namespace {

constexpr QRgb OpaqueAlpha = 0xFF000000u;
constexpr QRgb Transparent = 0x00000000u;

template <class TPixelRule>
QImage ConvertRows(const TBitmap& bitmap, QImage::Format format, TPixelRule rule)
{
    QImage image(bitmap.Width(), bitmap.Height(), format);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TColor* source = bitmap.ScanLine(y);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::transform(source, source + bitmap.Width(), target, rule);
    }
    return image;
}

} // namespace

QImage BitmapToImage(const TBitmap& bitmap)
{
    // The top byte of a 0x00RRGGBB pixel is zero, so the OR fills in only the alpha: 0x00123456
    // becomes 0xFF123456.
    return ConvertRows(bitmap, QImage::Format_RGB32, [](TColor c) { return OpaqueAlpha | c; });
}

QImage BitmapToImage(const TBitmap& bitmap, TColor clear)
{
    // The comparison comes before alpha is added, so clear must be given as 0x00RRGGBB too.
    return ConvertRows(bitmap, QImage::Format_ARGB32,
                       [clear](TColor c) { return c == clear ? Transparent : (OpaqueAlpha | c); });
}

QColor ToQColor(TColor colour)
{
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

TColor FromQColor(const QColor& colour)
{
    // The colour's alpha is dropped.
    return RGBColor(static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                    static_cast<std::uint8_t>(colour.blue()));
}
