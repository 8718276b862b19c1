#pragma once
// Reads back the headers and pixels of a 24-bit BMP file for the tests, field by field from
// the byte offsets of the format, independently of the encoder.

#include "FileReader.h"
#include "platform/graphics/TColor.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// The format's fixed layout: a 14-byte file header, a 40-byte information header, then rows of
// 3 bytes a pixel, each filled up to a multiple of 4.
inline constexpr std::size_t BmpFileHeaderSize = 14;
inline constexpr std::size_t BmpInfoHeaderSize = 40;
inline constexpr std::size_t BmpHeadersSize = BmpFileHeaderSize + BmpInfoHeaderSize;

constexpr std::size_t BmpRowSize(std::size_t width)
{
    return (width * 3 + 3) / 4 * 4;
}

constexpr std::size_t BmpFileSize(std::size_t width, std::size_t height)
{
    return BmpHeadersSize + BmpRowSize(width) * height;
}

struct TBmpHeaders {
    std::uint8_t Signature0 = 0;
    std::uint8_t Signature1 = 0;
    std::uint32_t FileSize = 0;
    std::uint16_t Reserved1 = 0;
    std::uint16_t Reserved2 = 0;
    std::uint32_t PixelOffset = 0;
    std::uint32_t InfoHeaderSize = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint16_t Planes = 0;
    std::uint16_t BitsPerPixel = 0;
    std::uint32_t Compression = 0;
    std::uint32_t ImageSize = 0;
    std::int32_t XResolution = 0;
    std::int32_t YResolution = 0;
    std::uint32_t ColoursUsed = 0;
    std::uint32_t ImportantColours = 0;
};

// The byte at the offset, checked: a file shorter than its headers say fails the test.
inline std::uint8_t ByteAt(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (offset >= bytes.size())
        throw std::out_of_range("byte " + std::to_string(offset) + " of a file of " + std::to_string(bytes.size()));
    return bytes[offset];
}

inline std::uint32_t ReadLittleEndian(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = (value << 8) | ByteAt(bytes, offset + i);
    return value;
}

inline TBmpHeaders DecodeBmpHeaders(std::span<const std::uint8_t> bytes)
{
    TBmpHeaders h;
    h.Signature0 = ByteAt(bytes, 0);
    h.Signature1 = ByteAt(bytes, 1);
    h.FileSize = ReadLittleEndian(bytes, 2, 4);
    h.Reserved1 = static_cast<std::uint16_t>(ReadLittleEndian(bytes, 6, 2));
    h.Reserved2 = static_cast<std::uint16_t>(ReadLittleEndian(bytes, 8, 2));
    h.PixelOffset = ReadLittleEndian(bytes, 10, 4);
    h.InfoHeaderSize = ReadLittleEndian(bytes, 14, 4);
    h.Width = static_cast<std::int32_t>(ReadLittleEndian(bytes, 18, 4));
    h.Height = static_cast<std::int32_t>(ReadLittleEndian(bytes, 22, 4));
    h.Planes = static_cast<std::uint16_t>(ReadLittleEndian(bytes, 26, 2));
    h.BitsPerPixel = static_cast<std::uint16_t>(ReadLittleEndian(bytes, 28, 2));
    h.Compression = ReadLittleEndian(bytes, 30, 4);
    h.ImageSize = ReadLittleEndian(bytes, 34, 4);
    h.XResolution = static_cast<std::int32_t>(ReadLittleEndian(bytes, 38, 4));
    h.YResolution = static_cast<std::int32_t>(ReadLittleEndian(bytes, 42, 4));
    h.ColoursUsed = ReadLittleEndian(bytes, 46, 4);
    h.ImportantColours = ReadLittleEndian(bytes, 50, 4);
    return h;
}

// The colour of picture pixel (x, y), y counted from the top, in a file with rows stored
// bottom-up.
inline TColor DecodeBmpPixel(std::span<const std::uint8_t> bytes, const TBmpHeaders& h, int x, int y)
{
    const std::size_t rowSize = BmpRowSize(static_cast<std::size_t>(h.Width));
    const std::size_t at = h.PixelOffset + static_cast<std::size_t>(h.Height - 1 - y) * rowSize + static_cast<std::size_t>(x) * 3;
    return RGBColor(ByteAt(bytes, at + 2), ByteAt(bytes, at + 1), ByteAt(bytes, at));
}

// Every pixel of the file, rows top to bottom.
inline std::vector<TColor> DecodeBmpPixels(std::span<const std::uint8_t> bytes, const TBmpHeaders& h)
{
    std::vector<TColor> pixels;
    pixels.reserve(static_cast<std::size_t>(h.Width) * static_cast<std::size_t>(h.Height));
    for (int y = 0; y < h.Height; ++y)
        for (int x = 0; x < h.Width; ++x)
            pixels.push_back(DecodeBmpPixel(bytes, h, x, y));
    return pixels;
}

// Checks every header field of the file against an uncompressed 24-bit picture of that size,
// and that the file is exactly as long as the headers say.
void ExpectBmpHeaders(std::span<const std::uint8_t> file, int width, int height);
