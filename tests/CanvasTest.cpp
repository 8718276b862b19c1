/*
 * Draws shapes, lines and text on small bitmaps and compares the result with an expected picture,
 * pixel by pixel. Two helpers carry most of the checks: one turns a region into text, the other
 * gathers the pixels of one colour. The fixture gives its tests a fresh white bitmap and a count
 * of change notifications, which shows whether a call reported its work. Operations with a faster
 * or clipped path are checked against a plainer one: a larger bitmap, the same items drawn one by
 * one, or a formula. Two tests repeat the drawing in a child process short of memory, where the
 * canvas has to fall back. Pen, brush, font and background are state kept by the canvas, so the
 * order of assignments and calls matters throughout.
 */
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TLineMask.h"
#include "platform/system/TWorkers.h"
#include "support/AddressSpaceLimit.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr TColor Red = RGBColor(255, 0, 0);
constexpr TColor Green = RGBColor(0, 255, 0);
constexpr TColor Blue = RGBColor(0, 0, 255);
constexpr int Side = 10;

// One character per pixel, rows joined by '|': '#' black, '.' white, 'r' red, 'g' green,
// 'b' blue, '?' anything else, so a failing check shows the picture.
std::string Picture(const TBitmap& bitmap, int x1 = 0, int y1 = 0, int x2 = -1, int y2 = -1)
{
    // A negative end stands for the bitmap's full width, so the default arguments give the whole
    // picture. The ends are exclusive: x1 = 0 and x2 = 7 read columns 0 to 6.
    if (x2 < 0)
        x2 = bitmap.Width();
    if (y2 < 0)
        y2 = bitmap.Height();
    std::string text;
    for (int y = y1; y < y2; ++y) {
        // The bar goes before each row but the first, so the text has no trailing '|' and can be
        // compared with the literals as they are written.
        if (y > y1)
            text += '|';
        for (int x = x1; x < x2; ++x) {
            const TColor c = bitmap.Pixel(x, y);
            text += c == clBlack ? '#' : c == clWhite ? '.' : c == Red ? 'r' : c == Green ? 'g' : c == Blue ? 'b' : '?';
        }
    }
    return text;
}

using TPixelSet = std::set<std::pair<int, int>>;

// Returns a set, so a comparison checks which pixels have the colour and not the order they were
// drawn in. A colour that occurs nowhere gives an empty set.
TPixelSet PixelsOf(const TBitmap& bitmap, TColor color)
{
    TPixelSet pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Pixel(x, y) == color)
                pixels.emplace(x, y);
    return pixels;
}

// A white 10 x 10 bitmap that counts its change notifications.
struct CanvasTest : ::testing::Test {
    TBitmap Bitmap;
    // Refers into Bitmap, so Bitmap must stay declared above it: members are initialised in the
    // order of declaration.
    TCanvas& Canvas = Bitmap.Canvas();
    int Notifications = 0;

    void SetUp() override
    {
        Bitmap.SetWidth(Side);
        Bitmap.SetHeight(Side);
        // Subscribing after the sizes are set keeps anything the sizing might report out of the
        // count, which therefore starts at 0 for the drawing under test.
        Bitmap.Subscribe([this] { ++Notifications; });
    }
};

} // namespace

TEST_F(CanvasTest, RectangleBorderInPenInsideInBrushRightAndBottomEdgesOutside)
{
    Canvas.Pen.Color = Red;
    Canvas.Brush.Color = Green;
    // The second corner is exclusive: the box covers columns 1 to 5 and rows 2 to 5. The picture
    // is taken one pixel wider on each side, so a border drawn too far out would show.
    Canvas.Rectangle(1, 2, 6, 6);
    EXPECT_EQ(Picture(Bitmap, 0, 1, 7, 7), ".......|"
                                           ".rrrrr.|"
                                           ".rgggr.|"
                                           ".rgggr.|"
                                           ".rrrrr.|"
                                           ".......");
    EXPECT_EQ(Notifications, 1);
}

TEST_F(CanvasTest, RectangleCornersGivenInAnyOrderMakeTheSameBox)
{
    Canvas.Pen.Color = Red;
    Canvas.Brush.Color = Green;
    Canvas.Rectangle(1, 2, 6, 6);
    const std::string expected = Picture(Bitmap);
    // Painting the whole bitmap white wipes out the first rectangle. Without this the last
    // comparison would pass even if the call with swapped corners drew nothing.
    Canvas.Brush.Color = clWhite;
    Canvas.Pen.Color = clWhite;
    Canvas.Rectangle(0, 0, Side, Side);
    Canvas.Pen.Color = Red;
    Canvas.Brush.Color = Green;
    Canvas.Rectangle(6, 6, 1, 2);
    EXPECT_EQ(Picture(Bitmap), expected);
}

TEST_F(CanvasTest, FourByFourEllipseIsTheRoundedDot)
{
    Canvas.Pen.Color = Red;
    Canvas.Brush.Color = Green;
    // The box covers columns and rows 3 to 6. The outline leaves out its four corner pixels, and
    // the 2 x 2 middle takes the brush.
    Canvas.Ellipse(3, 3, 7, 7);
    EXPECT_EQ(Picture(Bitmap, 2, 2, 8, 8), "......|"
                                           "..rr..|"
                                           ".rggr.|"
                                           ".rggr.|"
                                           "..rr..|"
                                           "......");
    EXPECT_EQ(Notifications, 1);
}

TEST_F(CanvasTest, LargerEllipseIsSymmetricClosedAndFilled)
{
    TBitmap big;
    big.SetWidth(40);
    big.SetHeight(30);
    TCanvas& canvas = big.Canvas();
    canvas.Pen.Color = Red;
    canvas.Brush.Color = Green;
    // The box covers columns 3 to 35 and rows 2 to 26, that is 33 by 25 pixels, so its centre is
    // the pixel (19, 14).
    canvas.Ellipse(3, 2, 36, 27); // odd width and height: centre on a pixel
    // A mirrored column is 2 * 19 - x = 38 - x and a mirrored row 2 * 14 - y = 28 - y. The loops
    // stop at column 38 and row 28, because column 39 and row 29 would have partners at -1.
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 39; ++x) {
            ASSERT_EQ(big.Pixel(x, y), big.Pixel(38 - x, y)) << x << "," << y;
            ASSERT_EQ(big.Pixel(x, y), big.Pixel(x, 28 - y)) << x << "," << y;
        }
    // Touches every side of its box and no further.
    EXPECT_EQ(big.Pixel(19, 2), Red);
    // Pairs of neighbours pin the extent: the pixel on the box's side is pen, the one just beyond
    // it is still ground. With the symmetry shown above, checking the top and the left settles the
    // bottom and the right.
    EXPECT_EQ(big.Pixel(19, 1), clWhite);
    EXPECT_EQ(big.Pixel(3, 14), Red);
    EXPECT_EQ(big.Pixel(2, 14), clWhite);
    EXPECT_EQ(big.Pixel(3, 2), clWhite) << "corner of the box";
    // The outline closes: walking right along each inside row meets the pen before any white.
    for (int y = 3; y < 26; ++y) {
        // Rows 3 to 25 leave out the top and bottom rows, which belong to the outline. The walk
        // starts on the centre column and stops at the first pixel that is not green, so a gap in
        // the outline ends it on white and fails the check.
        int x = 19;
        while (big.Pixel(x, y) == Green)
            ++x;
        EXPECT_EQ(big.Pixel(x, y), Red) << "row " << y;
    }
    EXPECT_EQ(big.Pixel(19, 14), Green);
}

// Pixels lists the expected pixels in walking order for the reader, but the test compares them as
// a set. An empty list means that the line draws nothing.
struct TLineCase {
    int X1, Y1, X2, Y2;
    std::vector<std::pair<int, int>> Pixels;
};

class CanvasLineTest : public CanvasTest, public ::testing::WithParamInterface<TLineCase> {};

TEST_P(CanvasLineTest, DrawsEveryPixelButTheEndPoint)
{
    const TLineCase& line = GetParam();
    Canvas.Line(line.X1, line.Y1, line.X2, line.Y2);
    EXPECT_EQ(PixelsOf(Bitmap, clBlack), TPixelSet(line.Pixels.begin(), line.Pixels.end()));
    // A line that changes no pixel must stay silent, whether it has no length or lies outside the
    // bitmap. Otherwise the whole line counts as one change, however many pixels it has.
    EXPECT_EQ(Notifications, line.Pixels.empty() ? 0 : 1);
}

// Lines come in both directions because the omitted end changes with the direction: from 1 to 5
// the columns are 1 to 4, from 5 to 1 they are 5 to 2. In the steep case the column is 1 + (y - 1)
// / 3, so row 2 gives 1.33, rounded to 1, and row 3 gives 1.67, rounded to 2. In the flat case
// from (0, 0) to (4, 1), column 2 lies at exactly 0.5 and goes to row 1, away from the start.
INSTANTIATE_TEST_SUITE_P(
    Lines, CanvasLineTest,
    ::testing::Values(TLineCase{1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
                      TLineCase{5, 1, 1, 1, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
                      TLineCase{2, 1, 2, 4, {{2, 1}, {2, 2}, {2, 3}}},
                      TLineCase{2, 4, 2, 1, {{2, 4}, {2, 3}, {2, 2}}},
                      TLineCase{1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},
                      TLineCase{4, 1, 1, 4, {{4, 1}, {3, 2}, {2, 3}}},
                      // Steep: one pixel per row, the column rounded to the nearest.
                      TLineCase{1, 1, 3, 7, {{1, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 6}}},
                      TLineCase{0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
                      TLineCase{3, 3, 3, 3, {}},
                      // Outside the bitmap altogether.
                      TLineCase{-5, -1, 20, -1, {}},
                      TLineCase{12, 0, 12, 9, {}}));

// A line clipped to the small bitmap has exactly the pixels the same line has, unclipped, on a
// bitmap large enough to hold all of it.
TEST(CanvasClipTest, ClippedLinesMatchTheUnclippedWalk)
{
    // The shift must bring the listed lines wholly inside the large bitmap. Their coordinates run
    // from -30 to 39, which become 10 to 79 on a side of 2 * 40 + 10 = 90 pixels.
    constexpr int Offset = 40;
    const int lines[][4] = {{-7, -3, 15, 12}, {12, -5, -9, 14}, {-20, 4, 30, 6}, {5, -30, 3, 39},
                            {-1, -1, 10, 10}, {9, 9, -3, 2},   {-25, 20, 20, -25}};
    for (const auto& l : lines) {
        TBitmap small;
        small.SetWidth(Side);
        small.SetHeight(Side);
        TBitmap large;
        large.SetWidth(2 * Offset + Side);
        large.SetHeight(2 * Offset + Side);
        // A dotted pen makes the clipping show more than position: a clipped line that restarted
        // its pattern at the bitmap's edge would have its dots in other places than the line
        // walked from its true start.
        small.Canvas().Pen.Style = TPenStyle::psDot;
        large.Canvas().Pen.Style = TPenStyle::psDot;
        small.Canvas().Pen.Color = Red;
        large.Canvas().Pen.Color = Red;
        small.Canvas().Line(l[0], l[1], l[2], l[3]);
        large.Canvas().Line(l[0] + Offset, l[1] + Offset, l[2] + Offset, l[3] + Offset);
        // The window of the large picture starts at the offset, so its pixel (40, 40) lies over
        // pixel (0, 0) of the small bitmap.
        EXPECT_EQ(Picture(small), Picture(large, Offset, Offset, Offset + Side, Offset + Side))
            << "line " << l[0] << "," << l[1] << " to " << l[2] << "," << l[3];
    }
}

// Lines gathered in a mask and painted at once have exactly the pixels of the same lines drawn
// one by one, whether their end points lie inside the bitmap, on its edges or beyond them.
TEST(CanvasClipTest, MaskedLinesAreTheCanvasLines)
{
    // An odd, unequal width and height make a mix-up of rows and columns visible. The largest
    // coordinates inside are 22 and 16, which several of the lines use as end points.
    constexpr int Width = 23, Height = 17;
    const int lines[][4] = {{0, 0, 22, 16}, {22, 0, 0, 16}, {3, 5, 3, 5},      {21, 2, 4, 9},   {5, 16, 6, 0},
                            {-7, -3, 15, 30}, {30, 8, -9, 9}, {11, -40, 12, 40}, {0, 16, 22, 16}, {-1, -1, 23, 17}};
    TBitmap drawn;
    TBitmap masked;
    for (TBitmap* bitmap : {&drawn, &masked}) {
        bitmap->SetWidth(Width);
        bitmap->SetHeight(Height);
    }
    TLineMask mask;
    // Reset comes before the lines are added: it readies the mask for this bitmap, and it is also
    // what empties the mask for its second use below.
    mask.Reset(masked, Red);
    drawn.Canvas().Pen.Color = Red;
    for (const auto& l : lines) {
        drawn.Canvas().Line(l[0], l[1], l[2], l[3]);
        // The mask gets the same arguments as the canvas and so must apply the same rules: the end
        // point is left out, the line from (3, 5) to (3, 5) marks nothing, and parts outside the
        // bitmap are dropped.
        mask.AddLine(l[0], l[1], l[2], l[3]);
    }
    int notifications = 0;
    // Subscribed just before the painting, so that the count covers PaintOnto alone: ten lines are
    // to arrive as one change.
    masked.Subscribe([&notifications] { ++notifications; });
    mask.PaintOnto(masked, Red);
    EXPECT_EQ(Picture(masked), Picture(drawn));
    EXPECT_EQ(notifications, 1);

    // A mask with nothing marked changes nothing and tells no one.
    mask.Reset(masked, Red);
    // This line stays in columns -5 to -1, left of the bitmap, so the mask is still empty when it
    // is painted. The count below keeps the 1 from the first painting.
    mask.AddLine(-5, -5, -1, 30);
    mask.PaintOnto(masked, Blue);
    EXPECT_EQ(notifications, 1);
}

// Lines of several inks, marked in any order, are the canvas lines drawn ink by ink from the
// lowest: the higher ink lies on top. Drawn straight onto the bitmap, where the marks cannot be
// had, they give the same over a ground of colours that are no ink's.
TEST(CanvasClipTest, MaskedLinesOfSeveralInksLeaveTheHighestInkOnTop)
{
    constexpr int Width = 23, Height = 17;
    // Ink numbers start at 1, so ink n has the colour Inks[n - 1]: 1 is red, 2 green and 3 blue.
    static const TColor Inks[] = {Red, Green, Blue};
    struct TInkLine {
        int X1, Y1, X2, Y2;
        std::uint8_t Ink;
    };
    // Crossing, overlapping and repeated lines, the higher inks not always last.
    const TInkLine lines[] = {{0, 0, 22, 16, 3}, {22, 0, 0, 16, 1}, {0, 8, 22, 8, 2}, {22, 8, 0, 8, 1},
                              {11, 0, 11, 16, 1}, {0, 0, 22, 16, 1}, {3, 14, 20, 2, 2}, {-4, 3, 30, 3, 3}};
    const auto ground = [](TBitmap& bitmap) {
        bitmap.SetWidth(Width);
        bitmap.SetHeight(Height);
        // The ground is black where x + y is divisible by 3 and white elsewhere: row 0 begins
        // "#..#", row 1 "..#.". Pixels a line does not cover must keep this pattern, so a painting
        // that filled the gaps between lines would be found out.
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                bitmap.ScanLine(y)[x] = (x + y) % 3 == 0 ? clBlack : clWhite;
    };
    TBitmap drawn;
    ground(drawn);
    // The reference is drawn in three passes from the lowest ink up, so a later pass covers an
    // earlier one. The line from (0, 0) to (22, 16) is listed with ink 3 first and ink 1 later,
    // and ends up blue.
    for (std::uint8_t ink = 1; ink <= 3; ++ink) {
        drawn.Canvas().Pen.Color = Inks[ink - 1];
        for (const TInkLine& l : lines)
            if (l.Ink == ink)
                drawn.Canvas().Line(l.X1, l.Y1, l.X2, l.Y2);
    }
    const std::string expected = Picture(drawn);
    // Repaints the ground, then marks the lines in the order of the list, not by ink, and paints.
    // Both the ordinary run and the one short of memory go through here, so they differ in the
    // memory alone.
    const auto drawMasked = [&](TLineMask& mask, TBitmap& bitmap) {
        ground(bitmap);
        mask.Reset(bitmap, Inks);
        for (const TInkLine& l : lines)
            mask.AddLine(l.X1, l.Y1, l.X2, l.Y2, l.Ink);
        mask.PaintOnto(bitmap, Inks);
    };
    TLineMask mask;
    TBitmap masked;
    drawMasked(mask, masked);
    // Asserts that the marks were really held in this run. Otherwise the comparison below would
    // exercise the direct drawing a second time and leave the mask untested.
    ASSERT_TRUE(mask.Kept());
    EXPECT_EQ(Picture(masked), expected);

    // Placed after the ordinary run, which therefore still counts where the limit cannot be set.
    if (!AddressSpaceLimitsWork)
        GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
    // The child reports through one number. Success is 0, and the three failures have values of
    // their own, so the failing check tells which step went wrong.
    enum { Same = 0, SetupFailed = 10, Different = 11, Kept = 12 };
    // The limit is set inside a child process so that this process, and the tests that run after
    // this one, keep their memory.
    const int outcome = RunInChild([&] {
        TLineMask straight;
        TBitmap bitmap;
        ground(bitmap);
        // The bitmap already has its size and ground before the limit of 1 << 20 = 1048576 bytes
        // is set, while the mask is first reset after it. So it is the mask's request that meets
        // the limit.
        if (!LimitAddressSpace(1 << 20))
            return static_cast<int>(SetupFailed);
        drawMasked(straight, bitmap);
        // If the marks were kept after all, the limit did not bite. A matching picture would then
        // say nothing about drawing straight onto the bitmap, so this is reported as a failure of
        // its own.
        if (straight.Kept())
            return static_cast<int>(Kept);
        return static_cast<int>(Picture(bitmap) == expected ? Same : Different);
    });
    EXPECT_EQ(outcome, Same);
}

// End points near the limits of the coordinates: the walk is clipped, not taken pixel by pixel,
// and still meets the pixels the rule gives.
TEST(CanvasClipTest, LinesWithFarEndPointsMeetTheRulesPixels)
{
    struct TFarLine {
        int X1, Y1, X2, Y2;
        int (*RowOf)(int x); // the row the line takes in column x
    };
    // The third line has x + y = 2147483647 - 2147483638 = 9, hence row 9 - x. Its extent is
    // 4294967285 in both directions, more than a 32-bit integer holds, so the differences need a
    // wider type. In the last line the columns 0 to 9 take the rows 0, 1, 1, 2, 2, 3, 3, 4, 4, 5:
    // column 1 lies at 0.5 and goes to 1.
    const TFarLine lines[] = {
        {-2000000000, 5, 2000000000, 5, [](int) { return 5; }},
        {-1000000000, -1000000000, 1000000000, 1000000000, [](int x) { return x; }},
        {2147483647, -2147483638, -2147483638, 2147483647, [](int x) { return 9 - x; }},
        // Slope 1/2 through the origin: halves round away from the start, upwards here.
        {-1000000000, -500000000, 1000000000, 500000000, [](int x) { return (x + 1) / 2; }},
    };
    for (const auto& line : lines) {
        TBitmap bitmap;
        bitmap.SetWidth(Side);
        bitmap.SetHeight(Side);
        bitmap.Canvas().Line(line.X1, line.Y1, line.X2, line.Y2);
        TPixelSet expected;
        // None of these lines is steeper than 45 degrees, so each column holds one pixel, and the
        // expected rows for columns 0 to 9 stay inside the bitmap.
        for (int x = 0; x < Side; ++x)
            expected.emplace(x, line.RowOf(x));
        EXPECT_EQ(PixelsOf(bitmap, clBlack), expected) << line.X1 << "," << line.Y1;
    }
}

// The gaps take the canvas's background colour, which changes when a brush is used and not when it
// is assigned. The test follows that colour through three brushes.
TEST_F(CanvasTest, DottedLineGapsTakeTheBrushOfTheLastFilledShape)
{
    Canvas.Pen.Color = clWhite;
    Canvas.Brush.Color = clWhite;
    Canvas.Rectangle(0, 0, Side, Side);
    Canvas.Pen.Color = clBlack;
    Canvas.Brush.Color = clBlack; // not yet used: the gaps stay white
    Canvas.Pen.Style = TPenStyle::psDot;
    Canvas.Line(0, 5, Side, 5);
    EXPECT_EQ(Picture(Bitmap, 0, 5, Side, 6), "#.#.#.#.#.");
    Canvas.Brush.Color = Red;
    Canvas.Rectangle(20, 20, 30, 30); // entirely outside, yet the brush is used
    EXPECT_EQ(Canvas.BackgroundColor(), Red);
    // Assigned but not used before the next line, so the gaps stay red from the rectangle that
    // missed the bitmap.
    Canvas.Brush.Color = Green;
    Canvas.Line(0, 6, Side, 6);
    EXPECT_EQ(Picture(Bitmap, 0, 6, Side, 7), "#r#r#r#r#r");
}

TEST_F(CanvasTest, DottedPatternStartsOnAtEveryLineAndKeepsItsPhaseWhenClipped)
{
    Canvas.Pen.Style = TPenStyle::psDot;
    Canvas.Pen.Color = Red;
    Canvas.Brush.Color = Blue;
    // Dotted lines need the background colour to be set first, and an empty box is enough for
    // that: it counts as a use of the brush although it has no pixel to paint.
    Canvas.Rectangle(0, 0, 0, 0); // makes the background blue, draws nothing
    EXPECT_EQ(Notifications, 0);
    Canvas.Line(1, 1, 6, 1);
    // Drawn from right to left, so the pattern starts on at column 6: columns 6, 4 and 2 are red,
    // 5 and 3 blue.
    Canvas.Line(6, 2, 1, 2);
    // The pattern starts on at column -3, so -2 is off, -1 is on and column 0 is off. That is why
    // the visible part begins with blue.
    Canvas.Line(-3, 3, Side, 3);
    Canvas.Line(2, 4, 2, 9);
    EXPECT_EQ(Picture(Bitmap, 0, 1, Side, 4), ".rbrbr....|"
                                              "..rbrbr...|"
                                              "brbrbrbrbr");
    EXPECT_EQ(Picture(Bitmap, 2, 4, 3, 9), "r|b|r|b|r");
}

TEST_F(CanvasTest, DottedRectangleOutlineRunsClockwiseFromTheTopLeftCorner)
{
    Canvas.Pen.Style = TPenStyle::psDot;
    Canvas.Pen.Color = Red;
    Canvas.Brush.Color = Green;
    // The box covers columns 1 to 4 and rows 1 to 3, and its outline has 10 pixels. Counting
    // clockwise from 0, the even ones are red: the right side's (4, 2) is number 4 and red, the
    // left side's (1, 2) is number 9 and green. The gaps are green because the rectangle's own
    // brush is in use by the time its outline is drawn.
    Canvas.Rectangle(1, 1, 5, 4);
    // Outline order: top left to right, right side down, bottom right to left, left side up.
    EXPECT_EQ(Picture(Bitmap, 1, 1, 5, 4), "rgrg|"
                                           "gggr|"
                                           "rgrg");
}

TEST_F(CanvasTest, DottedOutlineOfABlackDotIsSolidBlack)
{
    Canvas.Pen.Style = TPenStyle::psDot;
    Canvas.Pen.Color = clBlack;
    // The gaps take the brush of this same ellipse, so dots and gaps come out in one colour. A gap
    // left unpainted, or painted in the earlier background, would show as a white hole.
    Canvas.Brush.Color = clBlack;
    Canvas.Ellipse(3, 3, 7, 7);
    EXPECT_EQ(Picture(Bitmap, 2, 2, 8, 8), "......|"
                                           "..##..|"
                                           ".####.|"
                                           ".####.|"
                                           "..##..|"
                                           "......");
}

TEST_F(CanvasTest, DottedEllipseOutlineAlternates)
{
    Canvas.Pen.Style = TPenStyle::psDot;
    Canvas.Pen.Color = Red;
    Canvas.Brush.Color = Green;
    Canvas.Ellipse(0, 0, Side, Side);
    const auto dots = PixelsOf(Bitmap, Red).size();
    const auto gaps = PixelsOf(Bitmap, Green).size();
    // Green pixels may be gaps or inside, so the counts alone cannot prove that the outline
    // alternates. The two neighbouring pixels in the top row show it directly, and the counts give
    // only a rough bound.
    EXPECT_GT(dots, 8u);
    EXPECT_EQ(Bitmap.Pixel(3, 0), Red) << "the outline starts on at the top row's leftmost pixel";
    EXPECT_EQ(Bitmap.Pixel(4, 0), Green);
    EXPECT_GT(gaps, dots) << "the green gaps and the green inside together outnumber the dots";
}

// The expected picture is a window of 4 x 4 pixels. FarCorner moves the window from the top left
// to the bottom right corner of the bitmap.
struct TClipCase {
    int X1, Y1, X2, Y2;
    const char* Picture; // rows 0..3, columns 0..3 of the 10 x 10 bitmap, or the far corner
    bool FarCorner;
};

class CanvasShapeClipTest : public CanvasTest, public ::testing::WithParamInterface<TClipCase> {};

TEST_P(CanvasShapeClipTest, RectangleIsClippedAtEveryEdge)
{
    const TClipCase& c = GetParam();
    Canvas.Pen.Color = Red;
    Canvas.Brush.Color = Green;
    Canvas.Rectangle(c.X1, c.Y1, c.X2, c.Y2);
    // For the far corner this is 10 - 4 = 6, so the window covers columns and rows 6 to 9.
    const int from = c.FarCorner ? Side - 4 : 0;
    EXPECT_EQ(Picture(Bitmap, from, from, from + 4, from + 4), c.Picture);
    // Holds for the last box too: its border lies wholly outside, and the inside alone is enough
    // for a notification.
    EXPECT_EQ(Notifications, 1);
}

// A border is drawn only where it really lies, not along the edge of the bitmap. The box from (-2,
// -2) to (3, 3) has its left and top borders outside, so its visible part starts with green and
// shows red just in column 2 and row 2. The boxes two pixels high or wide are all border and have
// no inside.
INSTANTIATE_TEST_SUITE_P(Boxes, CanvasShapeClipTest,
                         ::testing::Values(TClipCase{-2, -2, 3, 3, "ggr.|ggr.|rrr.|....", false},
                                           TClipCase{-5, 1, 3, 3, "....|rrr.|rrr.|....", false},
                                           TClipCase{1, -5, 3, 3, ".rr.|.rr.|.rr.|....", false},
                                           TClipCase{7, 7, 12, 12, "....|.rrr|.rgg|.rgg", true},
                                           TClipCase{-100, -100, 100, 100, "gggg|gggg|gggg|gggg", false}));

TEST(CanvasTinyBitmapTest, DrawingOnZeroAndOnePixelBitmapsIsSafe)
{
    for (int side : {0, 1}) {
        TBitmap bitmap;
        bitmap.SetWidth(side);
        bitmap.SetHeight(side);
        int notifications = 0;
        bitmap.Subscribe([&notifications] { ++notifications; });
        TCanvas& canvas = bitmap.Canvas();
        canvas.Pen.Color = Red;
        canvas.Brush.Color = Green;
        canvas.Rectangle(-2, -2, 2, 2);
        canvas.Ellipse(-2, -2, 2, 2);
        canvas.Line(-3, 0, 3, 0);
        canvas.TextOut(-1, -1, "n=0");
        // With no pixels there is nothing to change, so none of the calls may report. With one
        // pixel the box, the ellipse, the line and the text cell all reach (0, 0), which makes
        // four changes.
        EXPECT_EQ(notifications, side == 0 ? 0 : 4) << "side " << side;
        if (side == 1) {
            EXPECT_NE(bitmap.Pixel(0, 0), clWhite);
        }
    }
}

TEST_F(CanvasTest, OperationsEntirelyOutsideNotifyNoOne)
{
    Canvas.Rectangle(20, 20, 30, 30);
    Canvas.Ellipse(-30, 0, -20, 5);
    Canvas.Line(-5, -5, -1, -1);
    Canvas.TextOut(50, 50, "n=1");
    // This text starts inside the bitmap, but without characters its cell has no width, so it must
    // be as silent as the calls that miss the bitmap.
    Canvas.TextOut(0, 0, "");
    EXPECT_EQ(Notifications, 0);
    EXPECT_EQ(PixelsOf(Bitmap, clWhite).size(), std::size_t{Side * Side});
}

TEST_F(CanvasTest, SettingsPersistFromOneCallToTheNext)
{
    Canvas.Pen.Color = Red;
    Canvas.Pen.Style = TPenStyle::psDot;
    Canvas.Brush.Color = Green;
    Canvas.Font.Name = "Small Fonts";
    Canvas.Font.Size = 5;
    Canvas.Font.Color = Blue;
    Canvas.Rectangle(0, 0, 3, 3);
    Canvas.TextOut(0, 4, "0");
    // Drawn after a shape and a text with nothing set again in between. The red dots and green
    // gaps expected below show that the settings still take effect, beyond merely reading back
    // unchanged.
    Canvas.Line(0, 9, 4, 9);
    EXPECT_EQ(Canvas.Pen.Color, Red);
    EXPECT_EQ(Canvas.Pen.Style, TPenStyle::psDot);
    EXPECT_EQ(Canvas.Brush.Color, Green);
    EXPECT_EQ(Canvas.Font.Name, "Small Fonts");
    EXPECT_EQ(Canvas.Font.Size, 5);
    EXPECT_EQ(Canvas.Font.Color, Blue);
    EXPECT_EQ(Picture(Bitmap, 0, 9, 4, 10), "rgrg");
}

struct TCharHeightCase {
    int PixelsPerInch, Points, Pixels;
};

// A point is 1/72 inch, so the height is points * resolution / 72, rounded to the nearest pixel:
// 10 * 96 / 72 = 13.33 gives 13, and 5 * 96 / 72 = 6.67 gives 7. A size of 0 gives 0.
TEST(CanvasFontTest, CharHeightIsPointsScaledByResolutionRounded)
{
    const TCharHeightCase cases[] = {{96, 10, 13}, {96, 5, 7}, {96, 8, 11}, {120, 10, 17},
                                     {120, 5, 8},  {72, 5, 5}, {144, 5, 10}, {96, 0, 0}};
    for (const auto& c : cases) {
        TFont font;
        font.PixelsPerInch = c.PixelsPerInch;
        font.Size = c.Points;
        EXPECT_EQ(font.CharHeight(), c.Pixels) << c.Points << " pt at " << c.PixelsPerInch;
    }
}

TEST(CanvasFontTest, NewSurfaceTakesTheCallersTextColourAndResolution)
{
    TBitmap bitmap({Red, 120});
    EXPECT_EQ(bitmap.Canvas().Font.Color, Red);
    EXPECT_EQ(bitmap.Canvas().Font.PixelsPerInch, 120);
    // 10 points at 120 pixels per inch are 16.67, rounded to 17. At 96 they would be 13, so the
    // check fails if the resolution passed in is not the one used.
    bitmap.Canvas().Font.Size = 10;
    EXPECT_EQ(bitmap.Canvas().Font.CharHeight(), 17);
}

// Text on a blue ground: the cell must be exactly TextWidth by TextHeight, every pixel of it
// brush or font colour, and nothing outside it touched.
TEST(CanvasTextTest, TextCellIsOpaqueAndExactlyMeasured)
{
    const std::pair<const char*, int> fonts[] = {{"MS Sans Serif", 10}, {"Small Fonts", 5}};
    for (const auto& [name, size] : fonts) {
        TBitmap bitmap;
        bitmap.SetWidth(80);
        bitmap.SetHeight(30);
        TCanvas& canvas = bitmap.Canvas();
        // Pen and brush are both blue so that the rectangle's border does not stand out from the
        // ground. The brush becomes white before the text is written, which lets the cell be told
        // from its surroundings.
        canvas.Pen.Color = Blue;
        canvas.Brush.Color = Blue;
        canvas.Rectangle(0, 0, 80, 30);
        canvas.Font.Name = name;
        canvas.Font.Size = size;
        canvas.Font.Color = Red;
        canvas.Brush.Color = clWhite;
        const std::string text = "n=3 0101";
        // Measured after the font is set, because the width and height belong to the canvas's
        // current font. The loop below takes them as the exact bounds of the cell.
        const int w = canvas.TextWidth(text);
        const int h = canvas.TextHeight(text);
        ASSERT_GT(w, 0);
        EXPECT_GE(h, canvas.Font.CharHeight()) << "the cell includes the internal leading";
        constexpr int X = 5, Y = 6;
        canvas.TextOut(X, Y, text);
        int ink = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x) {
                const bool inside = x >= X && x < X + w && y >= Y && y < Y + h;
                const TColor c = bitmap.Pixel(x, y);
                if (!inside) {
                    ASSERT_EQ(c, Blue) << name << " outside the cell at " << x << "," << y;
                } else {
                    ASSERT_TRUE(c == clWhite || c == Red) << name << " at " << x << "," << y;
                }
                ink += c == Red;
            }
        // An empty cell in the brush's colour would pass all the checks in the loop, so some
        // pixels must have the font's colour.
        EXPECT_GT(ink, 10) << name;
        EXPECT_EQ(canvas.BackgroundColor(), clWhite);
    }
}

// A text written from a glyph set, by the glyphs' numbers, is the same text written as a string.
TEST(CanvasTextTest, TextFromAGlyphSetIsTheTextOfItsCharacters)
{
    const std::pair<const char*, int> fonts[] = {{"MS Sans Serif", 10}, {"Small Fonts", 5}};
    for (const auto& [name, size] : fonts) {
        TBitmap fromString;
        TBitmap fromGlyphs;
        for (TBitmap* bitmap : {&fromString, &fromGlyphs}) {
            bitmap->SetWidth(40);
            bitmap->SetHeight(20);
            bitmap->Canvas().Font.Name = name;
            bitmap->Canvas().Font.Size = size;
            bitmap->Canvas().Font.Color = Red;
            bitmap->Canvas().Brush.Color = Blue;
        }
        // Made after the font is set, as the glyphs are those of the current font. A number is the
        // position in the string given here, so 0, 1, 1, 0, 1 writes "01101".
        const TGlyphSet digits = fromGlyphs.Canvas().GlyphSet(U"01");
        const std::vector<std::uint8_t> numbers = {0, 1, 1, 0, 1};
        // Wholly inside the bitmap, and partly outside it, so that the clipping is the same too.
        for (const auto& [x, y] : {std::pair{6, 1}, std::pair{-3, 12}}) {
            fromString.Canvas().TextOut(x, y, "01101");
            fromGlyphs.Canvas().TextOut(x, y, digits, numbers);
        }
        EXPECT_EQ(Picture(fromGlyphs), Picture(fromString)) << name;
        // Two pictures without any text would be equal too, so the font's colour must occur.
        EXPECT_NE(Picture(fromGlyphs).find('r'), std::string::npos) << name;
        EXPECT_EQ(fromGlyphs.Canvas().BackgroundColor(), Blue);
    }
}

// Texts and dots drawn all at once are the same drawn one by one, in order, at every thread
// count: overlapping each other, across the tiles the picture is split into, and off every edge.
TEST(CanvasTextTest, ManyTextsAndEllipsesAtOnceAreTheOneByOneDrawings)
{
    constexpr int Width = 300;
    constexpr int Height = 300;
    std::vector<TCanvas::TCorner> corners;
    // The steps 37 and 53 scatter the corners over columns -30 to 309 and rows -15 to 314, past
    // all four edges of the 300 x 300 bitmap. Number 10 lands at (370 % 340 - 30, 530 % 330 - 15)
    // = (0, 185).
    for (int i = 0; i < 400; ++i)
        corners.push_back({(i * 37) % (Width + 40) - 30, (i * 53) % (Height + 30) - 15});
    corners.push_back({-1000, 40});
    // The five digits are the lowest five bits of the text's index, lowest first: index 6 gives 0,
    // 1, 1, 0, 0. Neighbouring texts thus differ, so a mix-up of texts or of their order can show.
    // It depends on nothing but the index, which allows the texts to be asked for in any order.
    const auto numbersOf = [](std::size_t i, std::uint8_t* numbers) {
        for (std::size_t g = 0; g < 5; ++g)
            numbers[g] = static_cast<std::uint8_t>((i >> g) & 1);
    };
    const auto prepare = [](TBitmap& bitmap) {
        bitmap.SetWidth(Width);
        bitmap.SetHeight(Height);
        TCanvas& canvas = bitmap.Canvas();
        canvas.Font.Name = "Small Fonts";
        canvas.Font.Size = 5;
        canvas.Font.Color = Red;
        canvas.Brush.Color = Blue;
        canvas.Pen.Color = Green;
    };
    struct TCase {
        int Threads;
        TPenStyle Style;
        int Side; // of the ellipses' boxes
    };
    const TCase cases[] = {{1, TPenStyle::psSolid, 4}, {4, TPenStyle::psSolid, 4}, {3, TPenStyle::psDot, 9},
                           {4, TPenStyle::psSolid, 70}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Threads) + " threads, side " + std::to_string(c.Side));
        TWorkers::SetCount(c.Threads);
        TBitmap oneByOne;
        TBitmap atOnce;
        prepare(oneByOne);
        prepare(atOnce);
        oneByOne.Canvas().Pen.Style = atOnce.Canvas().Pen.Style = c.Style;
        int notified = 0;
        atOnce.Subscribe([&notified] { ++notified; });

        // The dots lie closer together than the texts, so that their order shows too.
        std::vector<TCanvas::TCorner> dots;
        // Halving the column crowds the dots together, and the row's remainder shifts them a
        // little: the corner (0, 185) becomes (0 + 3, 185).
        for (const TCanvas::TCorner& corner : corners)
            dots.push_back({corner.X / 2 + corner.Y % 7, corner.Y});
        for (const TCanvas::TCorner& dot : dots)
            oneByOne.Canvas().Ellipse(dot.X, dot.Y, dot.X + c.Side, dot.Y + c.Side);
        // The batch must give the picture of the loop above, where a later dot covers an earlier
        // one. The work may be shared among threads, but the order of the list has to win wherever
        // dots overlap.
        atOnce.Canvas().EllipseAll(dots, c.Side, c.Side);
        EXPECT_EQ(Picture(atOnce), Picture(oneByOne));
        EXPECT_NE(Picture(atOnce).find('g'), std::string::npos);

        // Both bitmaps keep their ellipses, so the texts are written over the same picture and the
        // second comparison covers shapes and texts together. Each canvas supplies its own glyph
        // set.
        const TGlyphSet oneDigits = oneByOne.Canvas().GlyphSet(U"01");
        std::vector<std::uint8_t> numbers(5);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            numbersOf(i, numbers.data());
            oneByOne.Canvas().TextOut(corners[i].X, corners[i].Y, oneDigits, numbers);
        }
        const TGlyphSet digits = atOnce.Canvas().GlyphSet(U"01");
        atOnce.Canvas().TextOutAll(corners, digits, numbers.size(), numbersOf);
        EXPECT_EQ(Picture(atOnce), Picture(oneByOne));
        EXPECT_NE(Picture(atOnce).find('r'), std::string::npos);
        EXPECT_NE(Picture(atOnce).find('b'), std::string::npos);
        // The number of notifications is left open for the ellipses of side 70; their pixels are
        // compared like the others.
        if (c.Side < 70) {
            EXPECT_EQ(notified, 2) << "one notification for all the ellipses, one for all the texts";
        }
        EXPECT_EQ(atOnce.Canvas().BackgroundColor(), Blue);
    }
    // SetCount is static, so the thread count of the last case would otherwise carry over into the
    // tests that follow.
    TWorkers::SetCount(0);
}

// Where the memory for the tiles' tables cannot be had, the texts and dots are drawn one by one:
// the same pixels, and a change notification for each.
TEST(CanvasTextTest, WithoutMemoryForTheTilesTextsAndEllipsesAreDrawnOneByOne)
{
    if (!AddressSpaceLimitsWork)
        GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
    // Far below the budget's margin: every request is refused.
    constexpr std::uint64_t AlmostNothing = 1 << 20;
    constexpr std::size_t Length = 3;
    std::vector<TCanvas::TCorner> corners;
    for (int i = 0; i < 40; ++i)
        corners.push_back({(i * 37) % 140 - 20, (i * 53) % 110 - 10});
    const auto numbersOf = [](std::size_t i, std::uint8_t* numbers) {
        for (std::size_t g = 0; g < Length; ++g)
            numbers[g] = static_cast<std::uint8_t>((i >> g) & 1);
    };
    const auto prepare = [](TBitmap& bitmap) {
        bitmap.SetWidth(120);
        bitmap.SetHeight(100);
        bitmap.Canvas().Font.Name = "Small Fonts";
        bitmap.Canvas().Font.Size = 5;
        bitmap.Canvas().Font.Color = Red;
        bitmap.Canvas().Brush.Color = Blue;
        bitmap.Canvas().Pen.Color = Green;
    };
    // The reference is drawn before the child starts and without a limit, one item at a time. The
    // child then has just its own picture to compare with it.
    TBitmap oneByOne;
    prepare(oneByOne);
    for (const TCanvas::TCorner& corner : corners)
        oneByOne.Canvas().Ellipse(corner.X, corner.Y, corner.X + 6, corner.Y + 6);
    const TGlyphSet oneDigits = oneByOne.Canvas().GlyphSet(U"01");
    std::vector<std::uint8_t> numbers(Length);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        numbersOf(i, numbers.data());
        oneByOne.Canvas().TextOut(corners[i].X + 3, corners[i].Y, oneDigits, numbers);
    }
    const std::string expected = Picture(oneByOne);

    enum { Same = 0, SetupFailed = 10, Different = 11, Tiled = 12 };
    const int outcome = RunInChild([&] {
        // Bitmap, glyph set and corner lists are made before the limit is set, since they need
        // memory themselves. The two batch calls are what is left to run under it.
        TBitmap atOnce;
        prepare(atOnce);
        const TGlyphSet digits = atOnce.Canvas().GlyphSet(U"01");
        std::vector<TCanvas::TCorner> textCorners;
        for (const TCanvas::TCorner& corner : corners)
            textCorners.push_back({corner.X + 3, corner.Y});
        int notified = 0;
        atOnce.Subscribe([&notified] { ++notified; });
        if (!LimitAddressSpace(AlmostNothing))
            return static_cast<int>(SetupFailed);
        atOnce.Canvas().EllipseAll(corners, 6, 6);
        atOnce.Canvas().TextOutAll(textCorners, digits, Length, numbersOf);
        // The picture is checked before the count, so a wrong drawing is reported as such,
        // whichever way it was made.
        if (Picture(atOnce) != expected)
            return static_cast<int>(Different);
        // Two calls that each draw their whole batch at once send two notifications. More than two
        // therefore show that at least one of them drew item by item.
        return static_cast<int>(notified > 2 ? Same : Tiled);
    });
    EXPECT_EQ(outcome, Same);
}

// Texts piled one pixel apart along an arc, as labels round an ellipse lie, and texts scattered
// over them, drawn all at once are the same drawn one by one: with glyphs of unequal widths whose
// ink reaches past their advance or before their pen (f, j, _), with ink wider than 64 pixels,
// across the tiles the picture is split into and off its edges.
TEST(CanvasTextTest, PiledTextsOfGlyphsOfAnyWidthAreTheOneByOneDrawings)
{
    constexpr int Width = 600;
    constexpr int Height = 300;
    constexpr std::size_t Length = 4;
    std::vector<TCanvas::TCorner> corners;
    for (int i = 0; i < 1000; ++i) {
        // The angle grows to 0.007 * 999 = 6.99, a little more than a full turn of 6.28, so the
        // last hundred or so texts lie over the first ones. The arc has its centre at (280, 150)
        // and reaches columns -50 to 610 and rows -20 to 320, beyond all four edges.
        const double t = 0.007 * i;
        corners.push_back({static_cast<int>(std::lround(280 + 330 * std::cos(t))), static_cast<int>(std::lround(150 - 170 * std::sin(t)))});
    }
    // Scattered texts on top, most of them seen whole.
    for (int i = 0; i < 60; ++i)
        corners.push_back({(i * 47) % (Width + 60) - 40, (i * 71) % (Height + 40) - 20});
    // The four numbers change at different rates as the index grows, which varies the neighbours
    // of each glyph. Index 10 gives 2, 2, 1, 1, which is "jjWW" in the glyph set below.
    const auto numbersOf = [](std::size_t i, std::uint8_t* numbers) {
        for (std::size_t g = 0; g < Length; ++g)
            numbers[g] = static_cast<std::uint8_t>((i / (g + 1) + g) % 4);
    };
    struct TCase {
        const char* Font;
        int Size;
        int Threads;
    };
    // At 96 pixels per inch, 60 points make characters 60 * 96 / 72 = 80 pixels high, far larger
    // than in the other cases. The thread counts vary along with the fonts.
    const TCase cases[] = {{"Small Fonts", 5, 1}, {"Small Fonts", 5, 3}, {"MS Sans Serif", 10, 16}, {"MS Sans Serif", 60, 3}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Font) + " " + std::to_string(c.Size) + ", " + std::to_string(c.Threads) + " threads");
        TWorkers::SetCount(c.Threads);
        TBitmap oneByOne;
        TBitmap atOnce;
        for (TBitmap* bitmap : {&oneByOne, &atOnce}) {
            bitmap->SetWidth(Width);
            bitmap->SetHeight(Height);
            bitmap->Canvas().Font.Name = c.Font;
            bitmap->Canvas().Font.Size = c.Size;
            bitmap->Canvas().Font.Color = Red;
            bitmap->Canvas().Brush.Color = Blue;
        }
        const TGlyphSet oneGlyphs = oneByOne.Canvas().GlyphSet(U"fWj_");
        std::vector<std::uint8_t> numbers(Length);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            numbersOf(i, numbers.data());
            oneByOne.Canvas().TextOut(corners[i].X, corners[i].Y, oneGlyphs, numbers);
        }
        const TGlyphSet glyphs = atOnce.Canvas().GlyphSet(U"fWj_");
        atOnce.Canvas().TextOutAll(corners, glyphs, Length, numbersOf);
        EXPECT_EQ(Picture(atOnce), Picture(oneByOne));
        EXPECT_NE(Picture(atOnce).find('r'), std::string::npos);
        EXPECT_NE(Picture(atOnce).find('b'), std::string::npos);
    }
    TWorkers::SetCount(0);
}

TEST(CanvasTextTest, ManyTextsAndEllipsesWhollyOutsideNotifyNoOne)
{
    TBitmap bitmap;
    bitmap.SetWidth(20);
    bitmap.SetHeight(200);
    int notified = 0;
    bitmap.Subscribe([&notified] { ++notified; });
    // One corner for each side of the 20 x 200 bitmap: left, right, above and below. The last has
    // row 200, the first one past the bottom, so an edge taken as inclusive would show up here.
    const std::vector<TCanvas::TCorner> corners = {{-50, 10}, {30, 100}, {5, -40}, {5, 200}};
    bitmap.Canvas().EllipseAll(corners, 4, 4);
    bitmap.Canvas().Font.Name = "Small Fonts";
    bitmap.Canvas().Font.Size = 5;
    const TGlyphSet digits = bitmap.Canvas().GlyphSet(U"01");
    bitmap.Canvas().TextOutAll(corners, digits, 3, [](std::size_t, std::uint8_t* numbers) { std::fill_n(numbers, 3, 1); });
    EXPECT_EQ(notified, 0);
    // Nothing sets the pen's or the font's colour here, so a stray black pixel is what is looked
    // for, besides the missing notification.
    EXPECT_EQ(Picture(bitmap).find('#'), std::string::npos);
}

TEST(CanvasTextTest, WidthIsTheSumOfTheCharactersWidths)
{
    TBitmap bitmap;
    TCanvas& canvas = bitmap.Canvas();
    for (const auto& [name, size] : {std::pair{"MS Sans Serif", 10}, std::pair{"Small Fonts", 5}}) {
        canvas.Font.Name = name;
        canvas.Font.Size = size;
        // Pairs such as "AV" and "Ta" are the ones fonts often move closer together. Their width
        // must still be the plain sum, so no kerning may enter the measurement.
        for (const std::string text : {"n=0", "n=12", "Complete", "Reflect", "0101", "AV", "Ta"}) {
            int sum = 0;
            for (char c : text)
                sum += canvas.TextWidth(std::string(1, c));
            EXPECT_EQ(canvas.TextWidth(text), sum) << name << " \"" << text << "\"";
            // The height belongs to the font and not to the characters: a text with capitals or
            // descenders is as high as "x".
            EXPECT_EQ(canvas.TextHeight(text), canvas.TextHeight("x"));
        }
        EXPECT_EQ(canvas.TextWidth(""), 0);
    }
    canvas.Font.Name = "MS Sans Serif";
    canvas.Font.Size = 10;
    const int large = canvas.TextWidth("Complete");
    canvas.Font.Size = 5;
    EXPECT_LT(canvas.TextWidth("Complete"), large) << "a new size is used by the next measurement";
}

TEST_F(CanvasTest, TextCoversWhatLiesBelowAndIsClippedAtNegativeCoordinates)
{
    Canvas.Pen.Color = clBlack;
    Canvas.Brush.Color = clBlack;
    Canvas.Rectangle(0, 0, Side, Side);
    Canvas.Brush.Color = clWhite;
    Canvas.Font.Color = Red;
    Canvas.Font.Name = "Small Fonts";
    Canvas.Font.Size = 5;
    const int w = Canvas.TextWidth("11");
    const int h = Canvas.TextHeight("11");
    // Keeps the text short enough for this small bitmap: with a width under 20 its cell, starting
    // at column -3, ends before column 17.
    ASSERT_LT(w, 2 * Side);
    Canvas.TextOut(-3, -2, "11");
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            // The cell starts at (-3, -2), so its visible part ends before column w - 3 and row h
            // - 2. The left and top bounds need no test, as they lie outside the bitmap.
            const bool inside = x < w - 3 && y < h - 2;
            const TColor c = Bitmap.Pixel(x, y);
            // Compares two truths, so it works both ways: a pixel in the cell must have left the
            // black ground, and a pixel outside it must still be black.
            EXPECT_EQ(inside, c == clWhite || c == Red) << x << "," << y;
        }
    // One for the black rectangle and one for the text, although part of the text is cut off.
    EXPECT_EQ(Notifications, 2);
}
