#include "output/raster/BmpEncoder.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "platform/system/MemoryBudget.h"
#include "platform/system/TWorkers.h"
#include "support/AddressSpaceLimit.h"
#include "support/BmpDecoder.h"
#include "support/ChildProcess.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Frees a few blocks of the size with no zero byte in them, so that a block the allocator hands
// out next is likely one of them: a fill byte the encoder does not write then shows.
void LeaveFreedBlocksDirty(std::size_t size)
{
    constexpr int Blocks = 64;
    std::vector<std::vector<std::uint8_t>> dirty;
    for (int i = 0; i < Blocks; ++i)
        dirty.emplace_back(size, std::uint8_t{0xA5});
}

// A picture size with its expected row size as a literal, so the header check does not lean on the
// formula it is testing. For width 5, 15 bytes are filled up to 16; for width 4, 12 bytes need no
// fill.
struct TSizeCase {
    int Width;
    int Height;
    std::uint32_t RowSize; // worked out by hand: 3 bytes a pixel, filled up to a multiple of 4
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TSizeCase. Failures then show a size such as 5x2 instead of raw bytes.
void PrintTo(const TSizeCase& c, std::ostream* os)
{
    *os << c.Width << "x" << c.Height;
}

class BmpEncoderSizeTest : public testing::TestWithParam<TSizeCase> {};

TEST_P(BmpEncoderSizeTest, HeadersDescribeTheWholeFile)
{
    const TSizeCase& c = GetParam();
    TBitmap bitmap = MakeBitmap(c.Width, c.Height);
    const TBmpFile file = EncodeBmp(bitmap);
    ExpectBmpHeaders(file, c.Width, c.Height);
    EXPECT_EQ(DecodeBmpHeaders(file).ImageSize, c.RowSize * static_cast<std::uint32_t>(c.Height));
}

// Widths 1 to 4 need 1, 2, 3 and 0 fill bytes. Empty pictures must still get valid headers: 5x0
// keeps a row size of 16, but its image size is 16 * 0 = 0.
INSTANTIATE_TEST_SUITE_P(Sizes, BmpEncoderSizeTest, testing::Values(
    TSizeCase{1, 1, 4},
    TSizeCase{2, 3, 8},
    TSizeCase{3, 2, 12},
    TSizeCase{4, 1, 12},
    TSizeCase{5, 2, 16},
    TSizeCase{7, 4, 24},
    TSizeCase{640, 480, 1920},
    TSizeCase{0, 5, 0},
    TSizeCase{5, 0, 16},
    TSizeCase{0, 0, 0}));

TEST(BmpEncoderTest, FiveByTwoPictureHasTheWorkedExampleLayout)
{
    TBitmap bitmap = MakeBitmap(5, 2);
    const TBmpFile file = EncodeBmp(bitmap);
    const TBmpHeaders h = DecodeBmpHeaders(file);
    EXPECT_EQ(file.size(), 86u);
    EXPECT_EQ(h.FileSize, 86u);
    EXPECT_EQ(h.PixelOffset, 54u);
    EXPECT_EQ(h.ImageSize, 32u);
    // A white picture: 15 bytes of 0xFF and one fill byte per row.
    for (std::size_t row = 0; row < 2; ++row) {
        for (std::size_t i = 0; i < 15; ++i)
            EXPECT_EQ(file[BmpHeadersSize + row * 16 + i], 0xFF) << "row " << row << " byte " << i;
        EXPECT_EQ(file[BmpHeadersSize + row * 16 + 15], 0) << "row " << row;
    }
}

TEST(BmpEncoderTest, EveryPixelRoundTripsWithTheBottomRowFirst)
{
    TBitmap bitmap = MakeTestPattern(5, 3);
    const TBmpFile file = EncodeBmp(bitmap);
    const TBmpHeaders h = DecodeBmpHeaders(file);
    ASSERT_EQ(file.size(), BmpFileSize(5, 3));

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(DecodeBmpPixel(file, h, x, y), TestColor(x, y)) << "x " << x << " y " << y;

    // The first stored pixel is the bottom-left one, its bytes in the order blue, green, red.
    const TColor bottomLeft = TestColor(0, 2);
    EXPECT_EQ(file[BmpHeadersSize], BlueOf(bottomLeft));
    EXPECT_EQ(file[BmpHeadersSize + 1], GreenOf(bottomLeft));
    EXPECT_EQ(file[BmpHeadersSize + 2], RedOf(bottomLeft));
}

TEST(BmpEncoderTest, FillBytesAreZeroForEveryWidth)
{
    for (int width = 1; width <= 8; ++width) {
        TBitmap bitmap = MakeBitmap(width, 3); // white, so no pixel byte is 0
        const std::size_t pixelBytes = static_cast<std::size_t>(width) * 3;
        const std::size_t rowSize = BmpRowSize(static_cast<std::size_t>(width));
        const std::size_t fileSize = BmpFileSize(static_cast<std::size_t>(width), 3);
        LeaveFreedBlocksDirty(fileSize);
        const TBmpFile file = EncodeBmp(bitmap);
        ASSERT_EQ(file.size(), fileSize) << "width " << width;
        for (std::size_t row = 0; row < 3; ++row) {
            const std::size_t start = BmpHeadersSize + row * rowSize;
            for (std::size_t i = 0; i < rowSize; ++i)
                EXPECT_EQ(file[start + i], i < pixelBytes ? 0xFF : 0)
                    << "width " << width << " row " << row << " byte " << i;
        }
    }
}

TEST(BmpEncoderTest, EncodingLeavesThePictureUnchanged)
{
    TBitmap bitmap = MakeTestPattern(3, 2);
    const TBmpFile first = EncodeBmp(bitmap);
    EXPECT_EQ(EncodeBmp(bitmap), first);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.Pixel(x, y), TestColor(x, y));
}

// The rows of a large picture are converted on the workers: at every thread count the file reads
// back as the picture, row for row.
TEST(BmpEncoderTest, LargePictureReadsBackAtEveryThreadCount)
{
    const TBitmap bitmap = MakeTestPattern(301, 700);
    std::vector<TColor> expected;
    for (int y = 0; y < bitmap.Height(); ++y)
        expected.insert(expected.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width());
    for (const int threads : {1, 3, 16}) {
        TWorkers::SetCount(threads);
        const TBmpFile file = EncodeBmp(bitmap);
        ExpectBmpHeaders(file, bitmap.Width(), bitmap.Height());
        EXPECT_TRUE(DecodeBmpPixels(file, DecodeBmpHeaders(file)) == expected) << threads << " threads";
    }
    TWorkers::SetCount(0);
}

// Outcomes reported by the child. OtherRaised stands for an EStreamError with a different message;
// exceptions of other types are not caught there.
enum TChildResult { StreamErrorRaised = 10, NothingRaised = 11, OtherRaised = 12, SetupFailed = 13 };

// Under the limit the encoded file's memory either cannot be mapped at all, or could be but
// leaves less than the budget's safety margin, where a cgroup would have the process killed.
TEST(BmpEncoderTest, MemoryThatCannotBeHadRaisesStreamError)
{
    if (!AddressSpaceLimitsWork)
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
    constexpr int Side = 2048; // 16 MiB of pixels, 12 MiB encoded
    constexpr std::uint64_t Encoded = std::uint64_t{Side} * Side * 3;
    for (const std::uint64_t headroom : {std::uint64_t{4} << 20, Encoded + MemoryBudget::SafetyMargin(Encoded) / 2}) {
        const int outcome = RunInChild([headroom] {
            TBitmap bitmap = MakeBitmap(Side, Side);
            if (!LimitAddressSpace(headroom))
                return static_cast<int>(SetupFailed);
            try {
                const TBmpFile file = EncodeBmp(bitmap);
                return static_cast<int>(NothingRaised);
            } catch (const EStreamError& e) {
                return static_cast<int>(std::string(e.what()) == "Out of memory while expanding memory stream" ? StreamErrorRaised : OtherRaised);
            }
        });
        EXPECT_EQ(outcome, StreamErrorRaised) << "headroom " << headroom;
    }
}

} // namespace
