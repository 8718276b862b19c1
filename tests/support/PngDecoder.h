#pragma once
// Reads a PNG file back for the tests through libpng's own reader, independently of the encoder:
// the header's colour type and depth, and the pixels as colours.

#include "platform/graphics/TColor.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

struct TPngPicture {
    int Width = 0;
    int Height = 0;
    int BitDepth = 0;
    int ColourType = 0;
    std::uint32_t PixelsPerMetreX = 0;
    std::uint32_t PixelsPerMetreY = 0;
    std::vector<TColor> Pixels; // rows top to bottom

    TColor Pixel(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// nullopt when libpng does not accept the bytes as a PNG file.
inline std::optional<TPngPicture> DecodePng(const std::vector<std::uint8_t>& bytes)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return std::nullopt;

    TPngPicture picture;
    picture.Width = static_cast<int>(image.width);
    picture.Height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        picture.Pixels.push_back(RGBColor(rgb[i], rgb[i + 1], rgb[i + 2]));

    // The simplified reader hides the stored layout: read the header chunks once more for it.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    struct TSource { const std::vector<std::uint8_t>* Bytes; std::size_t At; } source {&bytes, 0};
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
        auto* s = static_cast<TSource*>(png_get_io_ptr(p));
        if (s->At + length > s->Bytes->size())
            png_error(p, "past the end");
        std::copy_n(s->Bytes->data() + s->At, length, data);
        s->At += length;
    });
    png_read_info(png, info);
    picture.BitDepth = png_get_bit_depth(png, info);
    picture.ColourType = png_get_color_type(png, info);
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
        picture.PixelsPerMetreX = resX;
        picture.PixelsPerMetreY = resY;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return picture;
}
