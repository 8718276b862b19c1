/*
 * Exercises a bitmap through its public calls: resizing, pixel access, change notifications,
 * copying and refusal of sizes it cannot hold. The tests write known colours through ScanLine,
 * change the dimensions one at a time and read the result back with Pixel. A fixture that counts
 * notifications serves the subscription tests, and a table of sizes drives the refusal test. The
 * worker thread count is set outside any bitmap, so the test that changes it sets it to 0 at its
 * end. The memory test lowers its address-space limit in a child, so the other tests do not run
 * under it.
 */
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "platform/system/MemoryBudget.h"
#include "platform/system/TWorkers.h"
#include "support/AddressSpaceLimit.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

namespace {

constexpr TColor Red = RGBColor(255, 0, 0);

struct TCountedBitmap : ::testing::Test {
    TBitmap Bitmap;
    int Notifications = 0;
    // Subscribing while the bitmap is still empty means the first resize in a test body is already
    // counted.
    void SetUp() override { Bitmap.Subscribe([this] { ++Notifications; }); }
};

} // namespace

TEST(BitmapTest, StartsEmptyAndGrowsWithWhitePixels)
{
    TBitmap bitmap;
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    bitmap.SetWidth(3);
    bitmap.SetHeight(2);
    ASSERT_EQ(bitmap.Width(), 3);
    ASSERT_EQ(bitmap.Height(), 2);
    // Width was set while the height was still 0, so this also covers pixels that first appear
    // when the second dimension is given.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.Pixel(x, y), clWhite) << x << "," << y;
}

TEST(BitmapTest, ResizeKeepsTheOverlapAndWhitensTheRest)
{
    TBitmap bitmap;
    bitmap.SetWidth(3);
    bitmap.SetHeight(3);
    // One mark lies inside the 2-column overlap and the other in column 2, which the next resize
    // removes.
    bitmap.ScanLine(1)[1] = Red;
    bitmap.ScanLine(2)[2] = Red;
    bitmap.SetWidth(2);
    // Going 3, 2, 4 makes columns 2 and 3 new, so the red at (2, 2) must not reappear from
    // leftover memory.
    bitmap.SetWidth(4);
    EXPECT_EQ(bitmap.Pixel(1, 1), Red);
    EXPECT_EQ(bitmap.Pixel(2, 2), clWhite) << "a column cut off and grown back is new, so white";
    EXPECT_EQ(bitmap.Pixel(3, 0), clWhite);
}

// A large picture is filled on the workers: at every thread count it keeps the overlap and
// whitens the rest, growing and shrinking in either direction.
TEST(BitmapTest, LargeResizeKeepsTheOverlapAndWhitensTheRestAtEveryThreadCount)
{
    struct TSize {
        int Width, Height;
    };
    for (const int threads : {1, 3, 16}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        TWorkers::SetCount(threads);
        TBitmap bitmap;
        bitmap.SetWidth(1500);
        bitmap.SetHeight(800);
        // Each pixel gets its own value, so a row or column copied to the wrong place shows up.
        // The largest is 799 * 1500 + 1499 = 1199999, well below white, so no old pixel can pass
        // for a new one.
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 1500; ++x)
                bitmap.ScanLine(y)[x] = static_cast<TColor>(y * 1500 + x);
        // Tracks the area that has survived every resize so far. It goes from 1500x800 to
        // 1500x800, 1000x800 and 1000x700, so in the last step columns 1000 to 1499 must be white
        // although they once held values.
        TSize kept{1500, 800};
        for (const TSize size : {TSize{1700, 900}, TSize{1000, 1200}, TSize{2000, 700}}) {
            bitmap.SetWidth(size.Width);
            bitmap.SetHeight(size.Height);
            kept = {std::min(kept.Width, size.Width), std::min(kept.Height, size.Height)};
            // Mismatches are counted and checked once per size, as one expectation per pixel could
            // report over a million failures.
            int wrong = 0;
            for (int y = 0; y < size.Height; ++y)
                for (int x = 0; x < size.Width; ++x) {
                    const bool old = x < kept.Width && y < kept.Height;
                    wrong += bitmap.Pixel(x, y) != (old ? static_cast<TColor>(y * 1500 + x) : clWhite);
                }
            EXPECT_EQ(wrong, 0) << size.Width << "x" << size.Height;
        }
    }
    TWorkers::SetCount(0);
}

TEST_F(TCountedBitmap, NotifiesActualSizeChangesOnly)
{
    // The height is still 0 here, so a width change counts even when the bitmap has no pixels.
    Bitmap.SetWidth(5);
    EXPECT_EQ(Notifications, 1);
    Bitmap.SetHeight(4);
    EXPECT_EQ(Notifications, 2);
    Bitmap.SetWidth(5);
    Bitmap.SetHeight(4);
    EXPECT_EQ(Notifications, 2) << "setting a dimension to its current value notifies no one";
    Bitmap.SetHeight(0);
    EXPECT_EQ(Notifications, 3);
}

TEST_F(TCountedBitmap, UnsubscribedHandlersHearNothing)
{
    int other = 0;
    const int id = Bitmap.Subscribe([&other] { ++other; });
    // Both handlers hear this change, while the next one reaches only the fixture's. That gives 1
    // for the removed handler and 2 for the other.
    Bitmap.SetWidth(2);
    Bitmap.Unsubscribe(id);
    Bitmap.SetWidth(3);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(Notifications, 2);
}

// One resize that must be refused: Value is the dimension to reject, and OtherDimension is a valid
// size set beforehand.
struct TAbsurdSize {
    bool SetsWidth; // else the height
    int Value;
    int OtherDimension;
};

class BitmapAbsurdSizeTest : public ::testing::TestWithParam<TAbsurdSize> {};

// Each case is no size at all, or would need more memory than any picture may have.
TEST_P(BitmapAbsurdSizeTest, RaisesOutOfResourcesAndKeepsTheBitmap)
{
    const TAbsurdSize size = GetParam();
    TBitmap bitmap;
    // The dimension under test starts at 2, so the bitmap has a real pixel to lose. For {true,
    // 100000, 100000} it starts as 2x100000, and the refused width would need 10^10 pixels.
    bitmap.SetWidth(size.SetsWidth ? 2 : size.OtherDimension);
    bitmap.SetHeight(size.SetsWidth ? size.OtherDimension : 2);
    bitmap.ScanLine(0)[0] = Red;
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    int notifications = 0;
    // Subscribed after the setup resizes, so the count covers only the refused call.
    bitmap.Subscribe([&notifications] { ++notifications; });
    try {
        if (size.SetsWidth)
            bitmap.SetWidth(size.Value);
        else
            bitmap.SetHeight(size.Value);
        // FAIL returns from the test, so the state checks below run only after the expected
        // exception.
        FAIL() << "no error for " << size.Value;
    } catch (const EOutOfResources& error) {
        EXPECT_STREQ(error.what(), "Out of system resources");
    }
    // A refused resize must leave everything as it was: dimensions, pixels and silence towards
    // subscribers.
    EXPECT_EQ(bitmap.Width(), width);
    EXPECT_EQ(bitmap.Height(), height);
    EXPECT_EQ(bitmap.Pixel(0, 0), Red);
    EXPECT_EQ(notifications, 0);
}

// INT_MAX by 2 is 4294967294 pixels, which wraps to -2 in 32-bit arithmetic, so the size check has
// to be made in a wider type. The last two cases have dimensions that are harmless alone and too
// large only as a product.
INSTANTIATE_TEST_SUITE_P(Sizes, BitmapAbsurdSizeTest,
                         ::testing::Values(TAbsurdSize{true, -1, 2}, TAbsurdSize{false, -1, 2},
                                           TAbsurdSize{true, INT_MIN, 2}, TAbsurdSize{true, INT_MAX, 2},
                                           TAbsurdSize{false, INT_MAX, 2}, TAbsurdSize{false, 1 << 20, 1 << 20},
                                           TAbsurdSize{true, 100000, 100000}));

TEST(BitmapTest, CopyHasThePixelsButNotTheSubscribers)
{
    TBitmap bitmap({RGBColor(0, 0, 255), 120});
    bitmap.SetWidth(2);
    bitmap.SetHeight(1);
    bitmap.ScanLine(0)[1] = Red;
    int notifications = 0;
    bitmap.Subscribe([&notifications] { ++notifications; });
    TBitmap copy(bitmap);
    // Resizing the copy would raise the count if the subscribers had been copied along, and the
    // red pixel must survive it as well.
    copy.SetWidth(5);
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(copy.Pixel(1, 0), Red);
    EXPECT_EQ(copy.Canvas().Font.PixelsPerInch, 120);
    EXPECT_EQ(copy.Canvas().Font.Color, RGBColor(0, 0, 255));
    EXPECT_NE(&copy.Canvas(), &bitmap.Canvas());
}

// The pixels would fit under the address-space limit, but not with the budget's safety margin:
// the bitmap refuses them before the kernel would have to, as it would under a cgroup limit.
// Shrinking takes no room, so it still works with almost none left.
TEST(BitmapTest, GrowthBeyondTheMemoryBudgetRaisesOutOfResourcesAndShrinkingStillWorks)
{
    if (!AddressSpaceLimitsWork)
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
    constexpr int Side = 4096;
    // The full width with only 10 rows takes 160 KiB, so nearly all of the 64 MiB is asked for by
    // the single SetHeight under the limit.
    constexpr int StartHeight = 10;
    constexpr std::uint64_t Bytes = std::uint64_t{Side} * Side * sizeof(TColor);
    constexpr std::uint64_t AlmostNothing = 1 << 20;
    // Each outcome has its own number, so a failed expectation in the parent tells which step went
    // wrong.
    enum { AsExpected = 0, NothingRaised = 10, WrongState = 12, SetupFailed = 13, ShrinkFailed = 14 };
    const int outcome = RunInChild([] {
        TBitmap bitmap;
        bitmap.SetWidth(Side);
        bitmap.SetHeight(StartHeight);
        // Half the margin puts the limit between the two thresholds: the pixels alone would fit,
        // but pixels plus the full margin do not.
        if (!LimitAddressSpace(Bytes + MemoryBudget::SafetyMargin(Bytes) / 2))
            return static_cast<int>(SetupFailed);
        try {
            bitmap.SetHeight(Side);
            return static_cast<int>(NothingRaised);
        } catch (const EOutOfResources& e) {
            // The pixel checked is the last one of the old size, so a partly replaced buffer would
            // be noticed.
            const bool kept = std::string(e.what()) == "Out of system resources" && bitmap.Width() == Side
                && bitmap.Height() == StartHeight && bitmap.Pixel(Side - 1, StartHeight - 1) == clWhite;
            if (!kept)
                return static_cast<int>(WrongState);
        }
        if (!LimitAddressSpace(AlmostNothing))
            return static_cast<int>(SetupFailed);
        try {
            bitmap.SetWidth(Side / 2);
            bitmap.SetHeight(StartHeight / 2);
        } catch (const EOutOfResources&) {
            return static_cast<int>(ShrinkFailed);
        }
        return static_cast<int>(bitmap.Width() == Side / 2 && bitmap.Height() == StartHeight / 2 ? AsExpected : WrongState);
    });
    EXPECT_EQ(outcome, AsExpected);
}
