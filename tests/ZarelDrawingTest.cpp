// The pictures the model draws, pixel for pixel where the construction fixes them. The fonts,
// sizes and positions are written out here as the expected picture, apart from the model's own.

#include "model/ConstructionCycle.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs a TZarel over a test bitmap and compares the pixels it leaves with a picture worked out by
// hand. A test makes the bitmap first and builds the model on it; the constructor already draws,
// and later steps, resizes and redraws go to the same bitmap, which the test then reads back.
// TextCell renders an expected label or header and HoldsCell compares it at a given place, while
// DotPart gives the shape of a vertex circle for ExpectCircle. AnyOf serves for areas that must
// show or lack a colour.
constexpr TColor Red = 0xFF0000;

// A text drawn alone on an opaque white cell, as the picture draws labels and headers.
TBitmap TextCell(const std::string& font, int size, const std::string& text)
{
    // The cell can only be sized once the text is measured, so a 1 x 1 probe with the same font
    // does the measuring.
    TBitmap probe = MakeBitmap(1, 1);
    TCanvas& c = probe.Canvas();
    c.Font.Name = font;
    c.Font.Size = size;
    TBitmap cell = MakeBitmap(c.TextWidth(text), c.TextHeight(text));
    cell.Canvas().Font.Name = font;
    cell.Canvas().Font.Size = size;
    // TextOut fills the background with the brush colour, so the gaps between the strokes are
    // compared as well as the strokes.
    cell.Canvas().Brush.Color = clWhite;
    cell.Canvas().TextOut(0, 0, text);
    return cell;
}

// Whether the picture holds the cell with its top-left corner at (x, y), where both overlap.
::testing::AssertionResult HoldsCell(const TBitmap& picture, const TBitmap& cell, int x, int y)
{
    // Pixels that fall outside the picture are skipped, so a label cut off at the border still
    // matches. A cell of the picture's own size placed at (0, 0) compares the whole picture.
    for (int cy = 0; cy < cell.Height(); ++cy)
        for (int cx = 0; cx < cell.Width(); ++cx) {
            const int px = x + cx, py = y + cy;
            if (px < 0 || py < 0 || px >= picture.Width() || py >= picture.Height())
                continue;
            if (picture.Pixel(px, py) != cell.Pixel(cx, cy))
                return ::testing::AssertionFailure() << "pixel (" << px << ", " << py << ") differs";
        }
    return ::testing::AssertionSuccess();
}

// The 4 x 4 circle: outline ring without its corners, 2 x 2 inside.
enum class TDot { Outside, Outline, Inside };
TDot DotPart(int dx, int dy)
{
    // Each flag means an outer column or row, and both together mean a corner: (0, 0) is Outside,
    // (0, 1) is Outline, (1, 1) is Inside.
    const bool cornerX = dx == 0 || dx == 3, cornerY = dy == 0 || dy == 3;
    if (dx < 0 || dy < 0 || dx > 3 || dy > 3 || (cornerX && cornerY))
        return TDot::Outside;
    return cornerX || cornerY ? TDot::Outline : TDot::Inside;
}

void ExpectCircle(const TBitmap& b, TPoint p, TColor inside = clWhite)
{
    // The box runs from p - 2 to p + 1 in both directions, so a circle at (25, 128) covers x 23 to
    // 26 and y 126 to 129. The corners are not checked, as lines or background may show there.
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) {
            const TDot part = DotPart(dx, dy);
            if (part == TDot::Outside)
                continue;
            EXPECT_EQ(b.Pixel(p.X - 2 + dx, p.Y - 2 + dy), part == TDot::Outline ? clBlack : inside)
                << "circle at (" << p.X << ", " << p.Y << ") part (" << dx << ", " << dy << ")";
        }
}

bool AnyOf(const TBitmap& b, int x1, int y1, int x2, int y2, TColor colour)
{
    // The right and lower bounds are exclusive, so y1 = 127 with y2 = 128 scans the single row
    // 127.
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            if (b.Pixel(x, y) == colour)
                return true;
    return false;
}

} // namespace

TEST(ZarelDrawing, GeometryFollowsTheBitmapSize)
{
    struct TCase { int W, H, CX, CY; double RX, RY; };
    // The centre is half the size rounded down, and the expected semi-axes are the centre less a
    // whole fifth of it: 128 - 25 = 103, 127 - 25 = 102, 50 - 10 = 40, and 4 - 0 = 4 for the small
    // picture.
    for (const TCase c : {TCase{256, 257, 128, 128, 103, 103}, TCase{255, 100, 127, 50, 102, 40},
                          TCase{1, 1, 0, 0, 0, 0}, TCase{0, 0, 0, 0, 0, 0}, TCase{9, 4, 4, 2, 4, 2}}) {
        TBitmap bitmap = MakeBitmap(c.W, c.H);
        TZarel model(bitmap);
        EXPECT_EQ(model.CenterX(), c.CX);
        EXPECT_EQ(model.CenterY(), c.CY);
        EXPECT_EQ(model.RadiusX(), c.RX);
        EXPECT_EQ(model.RadiusY(), c.RY);
    }
}

TEST(ZarelDrawing, PlotPositionRoundsHalvesToEven)
{
    // An empty bitmap puts the centre at 0, so the position is the rounded product with nothing
    // added.
    TBitmap bitmap = MakeBitmap(0, 0);
    TZarel model(bitmap);
    // cos(2 pi - 0) = 1, so the product is the semi-axis itself.
    struct TCase { double Sx; int X; };
    // The values tell the rounding modes apart: 0.5 to 0 rules out rounding halves up, 3.5 to 4
    // rules out halves down, and -2.5 to -2 rules out halves away from zero.
    for (const TCase c : {TCase{2.5, 2}, TCase{3.5, 4}, TCase{-2.5, -2}, TCase{0.5, 0}, TCase{1.5, 2}})
        EXPECT_EQ(model.PlotPosition(0, c.Sx, 0).X, c.X) << c.Sx;
}

TEST(ZarelDrawing, FirstFourStepsOnTheWindowsFirstPicture)
{
    TBitmap bitmap = MakeBitmap(256, 257);
    TZarel model(bitmap);
    // The first vertex has the angle pi and lies left of the centre at 128 - 103 = 25. Scale moves
    // it to the top at y = 128 - 103 = 25, and Reflect adds its mirror image at 128 + 103 = 231.
    const TPoint v0{25, 128}, top{128, 25}, bottom{128, 231};
    EXPECT_EQ(model.PlotPosition(model.Vertices().Angle(0), 103, 103), v0);
    ExpectCircle(bitmap, v0);
    ExpectCircle(bitmap, {128, 128}, clBlack); // the centre dot is solid black
    model.Scale();
    ExpectCircle(bitmap, top);
    // This pixel belonged to the left outline of the first circle. Row 127 is used because the
    // dotted axis runs through row 128.
    EXPECT_EQ(bitmap.Pixel(23, 127), clWhite) << "the old position is cleared";
    model.Reflect();
    ExpectCircle(bitmap, top);
    ExpectCircle(bitmap, bottom);
    EXPECT_EQ(bitmap.Pixel(128, 100), clWhite) << "no line before Connect";
    model.Connect();
    // The circles cover rows 23 to 26 and 229 to 232, which leaves 27 to 228 for the bare edge.
    for (int y = 27; y <= 228; ++y) {
        if (y < 126 || y > 129) { // the centre dot
            EXPECT_EQ(bitmap.Pixel(128, y), clBlack) << y;
        }
    }
    EXPECT_EQ(bitmap.Pixel(127, 100), clWhite);
    EXPECT_EQ(bitmap.Pixel(129, 100), clWhite);
    model.Complete();
    EXPECT_EQ(model.N(), 1);
    const TBitmap zero = TextCell("Small Fonts", 5, "0");
    const TBitmap one = TextCell("Small Fonts", 5, "1");
    // Labels hang on an ellipse 3 pixels wider than the vertices: 128 - 106 = 22 above and 128 +
    // 106 = 234 below. The upper label ends at its anchor and the lower one starts there.
    EXPECT_TRUE(HoldsCell(bitmap, zero, 128, 22 - zero.Height()));
    EXPECT_TRUE(HoldsCell(bitmap, one, 128, 234));
}

TEST(ZarelDrawing, HeaderAxisAndCentreDot)
{
    TBitmap bitmap = MakeBitmap(256, 257);
    TZarel model(bitmap);
    PerformSteps(model, 4);
    EXPECT_TRUE(HoldsCell(bitmap, TextCell("MS Sans Serif", 10, "n=1"), 4, 4));
    const TBitmap name = TextCell("MS Sans Serif", 10, "Complete");
    // The step name is aligned to the right with a margin of 4, so its left edge depends on the
    // text width: 256 - 4 = 252, less the width.
    EXPECT_TRUE(HoldsCell(bitmap, name, 252 - name.Width(), 4));
    // The axis: black dots with white gaps across the centre row, away from the figure.
    int black = 0, white = 0;
    for (int x = 0; x < 256; ++x) {
        if (x >= 21 && x <= 28) continue;   // a circle would be here at other steps
        if (x >= 124 && x <= 131) continue; // the centre dot and the vertical edge
        if (x >= 228 && x <= 234) continue;
        const TColor c = bitmap.Pixel(x, 128);
        black += c == clBlack;
        white += c == clWhite;
        EXPECT_TRUE(c == clBlack || c == clWhite) << x;
    }
    // The skipped ranges leave 233 pixels. The two lower bounds show a dotted line without fixing
    // the dot pattern.
    EXPECT_GT(black, 50);
    EXPECT_GT(white, 50);
    EXPECT_FALSE(AnyOf(bitmap, 0, 127, 120, 128, clBlack)) << "the row above the axis is clear on the left";
    // The centre dot fills its box but for the corners.
    for (int y = 126; y < 130; ++y)
        for (int x = 126; x < 130; ++x)
            if (DotPart(x - 126, y - 126) != TDot::Outside) {
                EXPECT_EQ(bitmap.Pixel(x, y), clBlack) << x << "," << y;
            }
}

TEST(ZarelDrawing, SecondCycleSquareWithLabelsFacingOutwards)
{
    TBitmap bitmap = MakeBitmap(256, 257);
    TZarel model(bitmap);
    PerformSteps(model, 8);
    // At 45 degrees the offset is 103 * 0.7071 = 72.8, which gives 128 + 72.8, rounded to 201, and
    // 128 - 72.8, rounded to 55. The order is that of the vertices, starting at the upper right.
    const TPoint p[4] = {{201, 55}, {55, 55}, {55, 201}, {201, 201}};
    for (const TPoint q : p)
        ExpectCircle(bitmap, q);
    // The four edges run between the corners, end points hidden under the circles.
    for (int x = 58; x <= 198; ++x) {
        EXPECT_EQ(bitmap.Pixel(x, 55), clBlack) << x;
        EXPECT_EQ(bitmap.Pixel(x, 201), clBlack) << x;
    }
    for (int y = 58; y <= 198; ++y) {
        if (y >= 127 && y <= 129) {
            continue; // the dotted axis crosses
        }
        EXPECT_EQ(bitmap.Pixel(55, y), clBlack) << y;
        EXPECT_EQ(bitmap.Pixel(201, y), clBlack) << y;
    }
    struct TLabel { const char* Text; int X, Y; bool Left, Up; };
    // The label anchors use 106 * 0.7071 = 74.95, hence 203 and 53. Left and Up say on which side
    // of the anchor the text lies, so that it points away from the figure.
    for (const TLabel l : {TLabel{"00", 203, 53, false, true}, TLabel{"01", 53, 53, true, true},
                           TLabel{"11", 53, 203, true, false}, TLabel{"10", 203, 203, false, false}}) {
        const TBitmap cell = TextCell("Small Fonts", 5, l.Text);
        const int x = l.Left ? l.X - cell.Width() : l.X;
        const int y = l.Up ? l.Y - cell.Height() : l.Y;
        EXPECT_TRUE(HoldsCell(bitmap, cell, x, y)) << l.Text;
    }
}

TEST(ZarelDrawing, ThirdCycleVertexPositions)
{
    TBitmap bitmap = MakeBitmap(256, 257);
    TZarel model(bitmap);
    PerformSteps(model, 12);
    // The first vertex is at 22.5 degrees: 128 + 95.2 gives 223 and 128 - 39.4 gives 89. With 106
    // as the semi-axis the same angle gives the anchor (226, 87).
    const TPoint expected[8] = {{223, 89}, {167, 33}, {89, 33}, {33, 89}, {33, 167}, {89, 223}, {167, 223}, {223, 167}};
    const TPoint anchors[8] = {{226, 87}, {169, 30}, {87, 30}, {30, 87}, {30, 169}, {87, 226}, {169, 226}, {226, 169}};
    for (std::size_t k = 0; k < 8; ++k) {
        const double angle = model.Vertices().Angle(k);
        EXPECT_EQ(model.PlotPosition(angle, 103, 103), expected[k]) << k;
        EXPECT_EQ(model.PlotPosition(angle, 106, 106), anchors[k]) << k;
        const TBitmap cell = TextCell("Small Fonts", 5, model.Vertices().Label(k));
        // An anchor before the centre takes the text's far edge, any other its near edge; this is
        // decided for x and y separately.
        const int x = anchors[k].X < 128 ? anchors[k].X - cell.Width() : anchors[k].X;
        const int y = anchors[k].Y < 128 ? anchors[k].Y - cell.Height() : anchors[k].Y;
        EXPECT_TRUE(HoldsCell(bitmap, cell, x, y)) << k;
    }
}

TEST(ZarelDrawing, WideLowPictureDrawsTheFirstEdgeOnItsColumn)
{
    TBitmap bitmap = MakeBitmap(255, 100);
    TZarel model(bitmap);
    PerformSteps(model, 3);
    // The centre of a 255 x 100 picture is (127, 50) and the vertical semi-axis is 40, hence rows
    // 10 and 90. The centre dot needs no gap in the loop below, because it is black like the edge.
    ExpectCircle(bitmap, {127, 10});
    ExpectCircle(bitmap, {127, 90});
    for (int y = 13; y <= 87; ++y)
        EXPECT_EQ(bitmap.Pixel(127, y), clBlack) << y;
}

TEST(ZarelDrawing, TinyAndEmptyPicturesDrawWithoutError)
{
    for (const int side : {0, 1, 2}) {
        TBitmap bitmap = MakeBitmap(side, side);
        TZarel model(bitmap);
        // Sixteen steps are four whole cycles, so labels, edges and circles are all drawn with
        // hardly any room for them.
        EXPECT_NO_THROW(PerformSteps(model, 16)) << side;
        if (side < 2) { // the semi-axes are 0: every vertex lies on the centre
            EXPECT_EQ(model.PlotPosition(model.Vertices().Angle(3), model.RadiusX(), model.RadiusY()), (TPoint{0, 0}));
        }
    }
}

TEST(ZarelDrawing, SwitchesOffLeaveOnlyTheHeaderAndTheGraph)
{
    TBitmap bitmap = MakeBitmap(256, 257);
    TZarel model(bitmap);
    PerformSteps(model, 8);
    model.SetConstructionOff();
    model.SetLabelsOff();
    // The switches do not redraw by themselves; resizing to the same size forces the redraw that
    // makes them visible.
    model.Resize(256, 257);
    EXPECT_TRUE(HoldsCell(bitmap, TextCell("MS Sans Serif", 10, "n=2"), 4, 4));
    const TBitmap name = TextCell("MS Sans Serif", 10, "Complete");
    EXPECT_FALSE(AnyOf(bitmap, 252 - name.Width(), 4, 252, 4 + name.Height(), clBlack)) << "no step name";
    EXPECT_FALSE(AnyOf(bitmap, 0, 128, 50, 129, clBlack)) << "no axis";
    EXPECT_FALSE(AnyOf(bitmap, 124, 124, 132, 132, clBlack)) << "no centre dot";
    EXPECT_FALSE(AnyOf(bitmap, 203, 30, 240, 53, clBlack)) << "no label";
    ExpectCircle(bitmap, {201, 55});
}

TEST(ZarelDrawing, AFlagChangesNothingUntilTheNextRedraw)
{
    TBitmap bitmap = MakeBitmap(64, 64);
    TZarel model(bitmap);
    PerformSteps(model, 8);
    int changes = 0;
    // Subscribing after the steps keeps their redraws out of the count.
    bitmap.Subscribe([&] { ++changes; });
    const TBitmap before = bitmap;
    model.SetLabelsOff();
    model.SetConstructionOff();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(HoldsCell(bitmap, before, 0, 0));
}

TEST(ZarelDrawing, ResizeToTheSameSizeStillRedraws)
{
    TBitmap bitmap = MakeBitmap(256, 257);
    TZarel model(bitmap);
    PerformSteps(model, 4);
    const TBitmap drawn = bitmap;
    // Red over the whole picture would survive if an unchanged size were skipped. The pen and
    // brush also stay red, so the redraw has to set its own colours.
    bitmap.Canvas().Pen.Color = Red;
    bitmap.Canvas().Brush.Color = Red;
    bitmap.Canvas().Rectangle(0, 0, 256, 257);
    model.Resize(256, 257);
    EXPECT_TRUE(HoldsCell(bitmap, drawn, 0, 0));
}

TEST(ZarelDrawing, ResizeRefitsThePicture)
{
    TBitmap bitmap = MakeBitmap(256, 257);
    TZarel model(bitmap);
    PerformSteps(model, 3);
    model.Resize(255, 100);
    EXPECT_EQ(bitmap.Width(), 255);
    EXPECT_EQ(bitmap.Height(), 100);
    EXPECT_EQ(model.CenterY(), 50);
    // The figure is fitted to the new size, not cut off: the top vertex moves to 50 - 40 = 10.
    ExpectCircle(bitmap, {127, 10});
}

TEST(ZarelDrawing, FirstHeaderUsesTheSurfacesInitialTextColour)
{
    TBitmap bitmap = MakeBitmap(256, 257, TSurfaceDefaults{Red});
    TZarel model(bitmap);
    // The area holds the dimension text only; the vertex circle lies far below, around row 128.
    EXPECT_TRUE(AnyOf(bitmap, 4, 4, 40, 20, Red));
    EXPECT_FALSE(AnyOf(bitmap, 4, 4, 40, 20, clBlack));
    model.Scale();
    EXPECT_FALSE(AnyOf(bitmap, 0, 0, 256, 257, Red)) << "from the second picture on the header is black";
    EXPECT_TRUE(AnyOf(bitmap, 4, 4, 40, 20, clBlack));
}

TEST(ZarelDrawing, NarrowPictureStepNameCoversTheDimension)
{
    // High enough that the vertex circle at the left lies below the header.
    TBitmap bitmap = MakeBitmap(40, 100);
    TZarel model(bitmap);
    const TBitmap name = TextCell("MS Sans Serif", 10, "Complete");
    ASSERT_GT(name.Width(), 36) << "the stand-in font is wide enough to overlap";
    // The name ends at 40 - 4 = 36 and is wider than that, so it starts left of the picture and
    // runs across the dimension text at x = 4. HoldsCell skips the part that is cut off.
    EXPECT_TRUE(HoldsCell(bitmap, name, 36 - name.Width(), 4));
}

TEST(ZarelDrawing, LaterCirclesLieOverEarlierOnes)
{
    // At n = 6 on a 40 x 40 picture neighbouring circles overlap.
    TBitmap bitmap = MakeBitmap(40, 40);
    TZarel model(bitmap);
    model.SetLabelsOff();
    model.SetConstructionOff();
    PerformSteps(model, 24);
    // These two arrays replay the drawing in vertex order: for each pixel, the last circle to
    // cover it and the part of that circle found there.
    std::vector<int> lastCover(40 * 40, -1);
    std::vector<TDot> part(40 * 40, TDot::Outside);
    const TFigure& figure = model.Vertices();
    int overlaps = 0;
    for (std::size_t k = 0; k < figure.Count(); ++k) {
        const TPoint p = model.PlotPosition(figure.Angle(k), model.RadiusX(), model.RadiusY());
        for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx) {
                const int x = p.X - 2 + dx, y = p.Y - 2 + dy;
                const TDot d = DotPart(dx, dy);
                if (d == TDot::Outside || x < 0 || y < 0 || x >= 40 || y >= 40)
                    continue;
                // Only a pixel where the two circles want different parts can reveal the drawing
                // order, so only those are counted.
                overlaps += lastCover[y * 40 + x] >= 0 && part[y * 40 + x] != d;
                lastCover[y * 40 + x] = static_cast<int>(k);
                part[y * 40 + x] = d;
            }
    }
    ASSERT_GT(overlaps, 0) << "the fixture must make circles of different parts overlap";
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (lastCover[y * 40 + x] >= 0) {
                // Edges end at the vertices, so a white inside also shows that the circles lie
                // over the lines.
                EXPECT_EQ(bitmap.Pixel(x, y), part[y * 40 + x] == TDot::Outline ? clBlack : clWhite) << x << "," << y;
            }
}
