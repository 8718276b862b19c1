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

// The widest PNG file: libpng's reader refuses more than a million pixels a side unless told.
inline constexpr png_uint_32 PngMaxSide = 0x7fffffff;

// Reads the header and the pixels as 8-bit RGB rows; false when libpng fails. libpng leaves by
// longjmp: what the reading fills lives in the caller's frame, which the jump does not cross.
inline bool ReadPngRgb(png_structp png, png_infop info, TPngPicture& picture, std::vector<std::uint8_t>& rgb)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_user_limits(png, PngMaxSide, PngMaxSide);
    png_read_info(png, info);
    picture.Width = static_cast<int>(png_get_image_width(png, info));
    picture.Height = static_cast<int>(png_get_image_height(png, info));
    picture.BitDepth = png_get_bit_depth(png, info);
    picture.ColourType = png_get_color_type(png, info);
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
        picture.PixelsPerMetreX = resX;
        picture.PixelsPerMetreY = resY;
    }
    // Every stored layout as 8-bit RGB.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    rgb.resize(rowBytes * static_cast<std::size_t>(picture.Height));
    for (int y = 0; y < picture.Height; ++y)
        png_read_row(png, rgb.data() + rowBytes * static_cast<std::size_t>(y), nullptr);
    png_read_end(png, nullptr);
    return true;
}

// nullopt when libpng does not accept the bytes as a PNG file.
inline std::optional<TPngPicture> DecodePng(const std::vector<std::uint8_t>& bytes)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    struct TSource { const std::vector<std::uint8_t>* Bytes; std::size_t At; } source {&bytes, 0};
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
        auto* s = static_cast<TSource*>(png_get_io_ptr(p));
        if (s->At + length > s->Bytes->size())
            png_error(p, "past the end");
        std::copy_n(s->Bytes->data() + s->At, length, data);
        s->At += length;
    });
    TPngPicture picture;
    std::vector<std::uint8_t> rgb;
    const bool read = ReadPngRgb(png, info, picture, rgb);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read)
        return std::nullopt;
    picture.Pixels.reserve(rgb.size() / 3);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        picture.Pixels.push_back(RGBColor(rgb[i], rgb[i + 1], rgb[i + 2]));
    return picture;
}
