// Control alignment: the window's stored layout aligned to client sizes, from the stored bounds.

#include "platform/ui/TAlign.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Feeds a table of parents, alignments, insets and bounds to AlignControls and compares the
// rectangles it returns. The enumerators are indexes into both the layout and the result, and
// parents are given by the same indexes, so their order has to match the rows of StoredLayout.
// Bounds are left, top, width and height, relative to the parent. Where a control finds no room,
// the bounds passed in decide the result, so one test feeds an earlier result back in.
enum Control { CubePanel, Img, CtrlPanel, Panel1, QuitBtn, NextBtn, PicBtn, Panel2, CBConstruction, CBLabel, ControlCount };

// The main window's controls as stored: parent, alignment, bevel inset, bounds.
std::vector<TAlignItem> StoredLayout()
{
    using enum TAlign;
    // Items with this parent are aligned to the client size passed to AlignControls. The others
    // are aligned inside their parent, less its inset on each side: 260 - 2 * 2 = 256 for the
    // image.
    constexpr int Window = TAlignItem::NoParent;
    return {
        {Window, alClient, 2, {0, 0, 260, 261}},
        {CubePanel, alClient, 0, {2, 2, 256, 257}},
        {Window, alBottom, 0, {0, 261, 260, 36}},
        {CtrlPanel, alLeft, 2, {0, 0, 159, 36}},
        {Panel1, alNone, 0, {55, 4, 50, 28}},
        {Panel1, alNone, 0, {4, 4, 50, 28}},
        {Panel1, alNone, 0, {106, 4, 50, 28}},
        {CtrlPanel, alClient, 2, {159, 0, 101, 36}},
        {Panel2, alNone, 0, {4, 2, 92, 16}},
        {Panel2, alNone, 0, {4, 17, 92, 16}},
    };
}

std::vector<TBounds> StoredBounds()
{
    std::vector<TBounds> bounds;
    // Taken from the layout itself, so the expected places of the unaligned controls cannot drift
    // from the input.
    for (const TAlignItem& item : StoredLayout())
        bounds.push_back(item.Bounds);
    return bounds;
}

struct TAlignCase {
    const char* Name;
    int Width;
    int Height;
    // Only the aligned controls have expected bounds here; the other five are compared with the
    // stored ones.
    TBounds CubePanel, Img, CtrlPanel, Panel1, Panel2;
};

// In the tall case the strip takes 36 of 600 rows, which leaves 564 for the picture panel and 564
// - 4 = 560 for the image; in the strip 170 - 159 = 11 columns remain for the second panel. A
// client-aligned control needs at least one pixel each way, otherwise it keeps its bounds. The
// strip accepts a width of 0, as the empty case shows.
const TAlignCase AlignCases[] = {
    {"stored size", 260, 297, {0, 0, 260, 261}, {2, 2, 256, 257}, {0, 261, 260, 36}, {0, 0, 159, 36}, {159, 0, 101, 36}},
    {"wide", 800, 297, {0, 0, 800, 261}, {2, 2, 796, 257}, {0, 261, 800, 36}, {0, 0, 159, 36}, {159, 0, 641, 36}},
    {"tall and narrow", 170, 600, {0, 0, 170, 564}, {2, 2, 166, 560}, {0, 564, 170, 36}, {0, 0, 159, 36}, {159, 0, 11, 36}},
    // One row above the strip: the panel fits, the image inside it would not and stays.
    {"one row for the picture", 260, 37, {0, 0, 260, 1}, {2, 2, 256, 257}, {0, 1, 260, 36}, {0, 0, 159, 36}, {159, 0, 101, 36}},
    {"no row for the picture", 260, 36, {0, 0, 260, 261}, {2, 2, 256, 257}, {0, 0, 260, 36}, {0, 0, 159, 36}, {159, 0, 101, 36}},
    {"just too narrow for the check boxes", 159, 297, {0, 0, 159, 261}, {2, 2, 155, 257}, {0, 261, 159, 36}, {0, 0, 159, 36}, {159, 0, 101, 36}},
    {"narrowest picture", 5, 297, {0, 0, 5, 261}, {2, 2, 1, 257}, {0, 261, 5, 36}, {0, 0, 159, 36}, {159, 0, 101, 36}},
    {"too small for the picture", 4, 40, {0, 0, 4, 4}, {2, 2, 256, 257}, {0, 4, 4, 36}, {0, 0, 159, 36}, {159, 0, 101, 36}},
    {"empty", 0, 0, {0, 0, 260, 261}, {2, 2, 256, 257}, {0, -36, 0, 36}, {0, 0, 159, 36}, {159, 0, 101, 36}},
    // A negative width of a bottom-aligned control is replaced by its current width.
    {"negative width", -10, 297, {0, 0, 260, 261}, {2, 2, 256, 257}, {0, 261, 260, 36}, {0, 0, 159, 36}, {159, 0, 101, 36}},
};

} // namespace

TEST(TAlignTest, AlignsTheStoredLayoutToEachClientSize)
{
    const std::vector<TBounds> stored = StoredBounds();
    for (const TAlignCase& c : AlignCases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TBounds> bounds = AlignControls(StoredLayout(), c.Width, c.Height);
        // Fatal, because the checks below index the result by control.
        ASSERT_EQ(bounds.size(), static_cast<std::size_t>(ControlCount));
        EXPECT_EQ(bounds[CubePanel], c.CubePanel);
        EXPECT_EQ(bounds[Img], c.Img);
        EXPECT_EQ(bounds[CtrlPanel], c.CtrlPanel);
        EXPECT_EQ(bounds[Panel1], c.Panel1);
        EXPECT_EQ(bounds[Panel2], c.Panel2);
        // Unaligned controls never move.
        for (Control fixed : {QuitBtn, NextBtn, PicBtn, CBConstruction, CBLabel})
            EXPECT_EQ(bounds[fixed], stored[fixed]);
    }
}

TEST(TAlignTest, AControlWithNoRoomKeepsItsLastBoundsNotTheStoredOnes)
{
    std::vector<TAlignItem> layout = StoredLayout();
    // At 500 x 400 the picture panel becomes 500 x 364 and the second panel 500 - 159 = 341 wide.
    // These replace the stored bounds as the starting point.
    const std::vector<TBounds> wide = AlignControls(layout, 500, 400);
    for (std::size_t i = 0; i < layout.size(); ++i)
        layout[i].Bounds = wide[i];

    const std::vector<TBounds> squeezed = AlignControls(layout, 100, 30);
    // The strip needs 36 of 30 rows, so it starts at 30 - 36 = -6 and leaves no height for the
    // picture panel. That panel keeps 500 x 364, not the stored 260 x 261, and the image is fitted
    // to it again.
    EXPECT_EQ(squeezed[CubePanel], (TBounds{0, 0, 500, 364}));
    EXPECT_EQ(squeezed[Img], (TBounds{2, 2, 496, 360}));
    EXPECT_EQ(squeezed[CtrlPanel], (TBounds{0, -6, 100, 36}));
    // The first panel is wider than the strip, 159 against 100, so the second has no room and
    // keeps its width of 341.
    EXPECT_EQ(squeezed[Panel2], (TBounds{159, 0, 341, 36}));
}

TEST(TAlignTest, SidesAreTakenInTheOrderTopBottomLeftRightClient)
{
    using enum TAlign;
    constexpr int Window = TAlignItem::NoParent;
    // Listed in an order different from the one alignment uses.
    const std::vector<TAlignItem> layout = {
        {Window, alClient, 0, {0, 0, 1, 1}},
        {Window, alRight, 0, {0, 0, 20, 5}},
        {Window, alLeft, 0, {0, 0, 10, 5}},
        {Window, alBottom, 0, {0, 0, 5, 30}},
        {Window, alTop, 0, {0, 0, 5, 15}},
        {Window, alTop, 0, {0, 0, 5, 5}},
    };
    // The top controls take 15 and 5 rows in list order, and the bottom one takes 30 of the 80,
    // which leaves rows 20 to 49 for the sides. Left takes 10 columns and right 20, so the client
    // control gets 70 x 30 although it is listed first.
    const std::vector<TBounds> bounds = AlignControls(layout, 100, 80);
    EXPECT_EQ(bounds[4], (TBounds{0, 0, 100, 15}));
    EXPECT_EQ(bounds[5], (TBounds{0, 15, 100, 5}));
    EXPECT_EQ(bounds[3], (TBounds{0, 50, 100, 30}));
    EXPECT_EQ(bounds[2], (TBounds{0, 20, 10, 30}));
    EXPECT_EQ(bounds[1], (TBounds{80, 20, 20, 30}));
    EXPECT_EQ(bounds[0], (TBounds{10, 20, 70, 30}));
}

TEST(TAlignTest, ANegativeHeightOfASideControlBecomesItsCurrentHeight)
{
    using enum TAlign;
    constexpr int Window = TAlignItem::NoParent;
    const std::vector<TAlignItem> layout = {
        {Window, alTop, 0, {0, 0, 50, 30}},
        {Window, alLeft, 0, {0, 0, 10, 7}},
        {Window, alRight, 0, {0, 0, 10, 9}},
    };
    // The top control uses 30 of 20 rows, leaving a height of -10. The side controls are still
    // placed below it at y = 30, but keep their own heights of 7 and 9.
    const std::vector<TBounds> bounds = AlignControls(layout, 40, 20);
    EXPECT_EQ(bounds[1], (TBounds{0, 30, 10, 7}));
    EXPECT_EQ(bounds[2], (TBounds{30, 30, 10, 9}));
}
