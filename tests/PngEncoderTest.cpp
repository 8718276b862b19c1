#include "model/ConstructionCycle.h"
#include "model/TZarel.h"
#include "output/raster/PngEncoder.h"
#include "platform/files/TMemorySink.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "support/PictureComparison.h"
#include "support/PngDecoder.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

void ExpectSamePixels(const TBitmap& bitmap, const TPngPicture& png)
{
    EXPECT_TRUE(SamePicture(bitmap, BitmapOf(png.Width, png.Height, png.Pixels)));
}

TPngPicture EncodeAndDecode(const TBitmap& bitmap)
{
    TMemorySink sink;
    EncodePng(bitmap, sink);
    const std::optional<TPngPicture> png = DecodePng(sink.Bytes());
    EXPECT_TRUE(png.has_value()) << "libpng does not read the file";
    return png.value_or(TPngPicture{});
}

struct TModelCase {
    int Width;
    int Height;
    int Steps;
    bool Construction;
    bool Labels;
};

void PrintTo(const TModelCase& c, std::ostream* os)
{
    *os << c.Width << "x" << c.Height << " after " << c.Steps << " steps" << (c.Construction ? "" : " no marks")
        << (c.Labels ? "" : " no labels");
}

class PngModelPicture : public testing::TestWithParam<TModelCase> {};

// The model's pictures are black and white: one bit of grey per pixel, every pixel as drawn.
TEST_P(PngModelPicture, HoldsExactlyThePixelsInOneBitGrey)
{
    const TModelCase& c = GetParam();
    TBitmap bitmap = MakeBitmap(c.Width, c.Height);
    TZarel model(bitmap);
    if (!c.Construction)
        model.SetConstructionOff();
    if (!c.Labels)
        model.SetLabelsOff();
    model.Resize(c.Width, c.Height);
    PerformSteps(model, static_cast<std::uint64_t>(c.Steps));
    const TPngPicture png = EncodeAndDecode(bitmap);
    EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(png.BitDepth, 1);
    ExpectSamePixels(bitmap, png);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngModelPicture, testing::Values(
    TModelCase{256, 257, 12, true, true},
    TModelCase{256, 257, 14, true, true}, // after a Reflect
    TModelCase{1, 1, 4, true, true},
    TModelCase{7, 3, 8, true, true},      // rows that end inside a byte
    TModelCase{255, 100, 21, false, true},
    TModelCase{333, 211, 27, true, false},
    TModelCase{1920, 1080, 40, true, true},
    // The longest sides zarel-render draws, beyond the million libpng allows unless told.
    TModelCase{1, TBitmap::MaxSide, 12, true, true},
    TModelCase{TBitmap::MaxSide, 1, 12, true, true}));

// A colour count of k needs the fewest of 1, 2, 4 or 8 index bits that hold k colours.
TEST(PngEncoder, FewColoursGiveAPaletteOfTheFewestBits)
{
    const std::vector<std::pair<int, int>> colourCountAndBits = {{2, 1}, {3, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {256, 8}};
    for (const auto& [colours, bits] : colourCountAndBits) {
        TBitmap bitmap = MakeBitmap(37, 9);
        // Red shades, so that no count is black and white alone.
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                bitmap.ScanLine(y)[x] = RGBColor(static_cast<std::uint8_t>((x * 7 + y * 3) % colours), 0, 1);
        const TPngPicture png = EncodeAndDecode(bitmap);
        EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_PALETTE) << colours << " colours";
        EXPECT_EQ(png.BitDepth, bits) << colours << " colours";
        ExpectSamePixels(bitmap, png);
    }
}

TEST(PngEncoder, MoreThan256ColoursGiveRgb)
{
    TBitmap bitmap = MakeBitmap(40, 30);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.ScanLine(y)[x] = RGBColor(static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 8),
                static_cast<std::uint8_t>(x ^ y));
    const TPngPicture png = EncodeAndDecode(bitmap);
    EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.BitDepth, 8);
    ExpectSamePixels(bitmap, png);
}

// The first picture's header may be in the desktop's text colour: the picture is then no longer
// black and white alone, and a palette keeps that colour.
TEST(PngEncoder, ATextColourOtherThanBlackIsKept)
{
    TBitmap bitmap(TSurfaceDefaults{RGBColor(0, 0, 128), 96});
    bitmap.SetWidth(120);
    bitmap.SetHeight(90);
    TZarel model(bitmap);
    const TPngPicture png = EncodeAndDecode(bitmap);
    EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_PALETTE);
    ExpectSamePixels(bitmap, png);
}

// One pixel of another colour makes a black-and-white picture a palette one wherever it lies:
// the check for a picture of black and white alone reads every row, each to its end.
TEST(PngEncoder, OneColouredPixelAnywhereIsKept)
{
    constexpr int W = 13;
    constexpr int H = 5;
    const std::pair<int, int> places[] = {{W - 1, H - 1}, {0, H - 1}, {W - 1, 0}, {0, 0}};
    for (const auto& [x, y] : places) {
        TBitmap bitmap = MakeBitmap(W, H);
        bitmap.ScanLine(1)[3] = clBlack;
        bitmap.ScanLine(y)[x] = RGBColor(0, 0, 128);
        const TPngPicture png = EncodeAndDecode(bitmap);
        EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_PALETTE) << "colour at (" << x << ", " << y << ")";
        ExpectSamePixels(bitmap, png);
    }
}

TEST(PngEncoder, States96PixelsPerInch)
{
    const TPngPicture png = EncodeAndDecode(MakeBitmap(3, 2));
    EXPECT_EQ(png.PixelsPerMetreX, 3780u);
    EXPECT_EQ(png.PixelsPerMetreY, 3780u);
}

TEST(PngEncoder, APictureWithoutPixelsCannotBeAPng)
{
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 0}, {0, 5}, {5, 0}}) {
        try {
            TMemorySink sink;
            EncodePng(MakeBitmap(w, h), sink);
            ADD_FAILURE() << w << "x" << h << " was encoded";
        } catch (const EEncodeError& e) {
            EXPECT_STREQ(e.what(), "A picture of zero width or height cannot be saved as PNG");
        }
    }
}

// libpng's callbacks cannot pass an exception through libpng: the sink's own failure must still
// come out of the encoder as it was raised.
TEST(PngEncoder, TheSinksFailureComesOutUnchanged)
{
    class TFailingSink : public TByteSink {
    public:
        using TByteSink::Write;
        void Write(std::span<const std::uint8_t>) override
        {
            if (++Writes == 2)
                throw EWriteError();
        }
        int Writes = 0;
    } sink;
    TBitmap bitmap = MakeBitmap(64, 64);
    EXPECT_THROW(EncodePng(bitmap, sink), EWriteError);
    EXPECT_EQ(sink.Writes, 2);
}

} // namespace
