/*
 * Decodes a BMP file's headers once and checks them field by field, so one run reports several
 * wrong fields.
 */
#include "BmpDecoder.h"

#include <gtest/gtest.h>

void ExpectBmpHeaders(std::span<const std::uint8_t> file, int width, int height)
{
    // Stops here because decoding a shorter file would throw from ByteAt; the caller still goes
    // on.
    ASSERT_GE(file.size(), BmpHeadersSize) << "the file is shorter than its headers";
    const TBmpHeaders h = DecodeBmpHeaders(file);
    // Width 3 and height 2 give rows of 12 bytes, 24 in all, a 78-byte file.
    const auto imageSize = BmpRowSize(static_cast<std::size_t>(width)) * static_cast<std::size_t>(height);
    EXPECT_EQ(h.Signature0, 'B');
    EXPECT_EQ(h.Signature1, 'M');
    EXPECT_EQ(h.FileSize, BmpHeadersSize + imageSize);
    EXPECT_EQ(h.FileSize, file.size());
    EXPECT_EQ(h.Reserved1, 0);
    EXPECT_EQ(h.Reserved2, 0);
    EXPECT_EQ(h.PixelOffset, BmpHeadersSize);
    EXPECT_EQ(h.InfoHeaderSize, BmpInfoHeaderSize);
    EXPECT_EQ(h.Width, width);
    EXPECT_EQ(h.Height, height);
    EXPECT_EQ(h.Planes, 1);
    EXPECT_EQ(h.BitsPerPixel, 24);
    EXPECT_EQ(h.Compression, 0u);
    EXPECT_EQ(h.ImageSize, imageSize);
    EXPECT_EQ(h.XResolution, 0);
    EXPECT_EQ(h.YResolution, 0);
    EXPECT_EQ(h.ColoursUsed, 0u);
    EXPECT_EQ(h.ImportantColours, 0u);
}
