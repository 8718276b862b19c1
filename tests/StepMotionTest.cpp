// The in-between pictures of a step: what moves (TStepMotion), and the model drawing the figure
// in motion with the rules of its step pictures.

#include "model/ConstructionCycle.h"
#include "model/drawing/EdgeColours.h"
#include "model/drawing/TStepMotion.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"
#include "support/PictureComparison.h"
#include "support/ReferenceDrawing.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double Pi = M_PI;

struct TPicture {
    explicit TPicture(std::uint64_t steps, int width = 256, int height = 257)
        : Model((Bitmap.SetWidth(width), Bitmap.SetHeight(height), Bitmap))
    {
        PerformSteps(Model, steps);
    }
    TBitmap Bitmap;
    TZarel Model;
};

} // namespace

TEST(StepMotion, ScaleSlidesEveryVertexFromItsAngleToHalfOfIt)
{
    TPicture square(2 * StepsPerCycle); // angles pi/4, 3pi/4, 5pi/4, 7pi/4
    square.Model.Scale();
    TStepMotion motion(square.Model.Vertices(), square.Model.LastStep());
    ASSERT_TRUE(motion.Moves());
    const auto at = motion.At(square.Model.Vertices(), 0.25);
    ASSERT_EQ(at.Angles.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        const double a = (2 * k + 1) * Pi / 4;
        EXPECT_NEAR(at.Angles[k], a + 0.25 * (a / 2 - a), 1e-15) << k;
    }
    EXPECT_TRUE(at.SettledEntries.empty());
}

TEST(StepMotion, ReflectFoldsTheNewHalfAtItsOwnAngles)
{
    TPicture scaled(2 * StepsPerCycle + 1); // angles pi/8, 3pi/8, 5pi/8, 7pi/8
    scaled.Model.Reflect();
    TStepMotion motion(scaled.Model.Vertices(), scaled.Model.LastStep());
    const TFigure& reflected = scaled.Model.Vertices();
    const auto at = motion.At(reflected, 0.75);
    ASSERT_EQ(at.Angles.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ(at.Angles[k], reflected.Angle(k)) << "vertex " << k << " keeps its angle";
    EXPECT_EQ(at.Fold.First, 4u);
    EXPECT_EQ(at.Fold.Factor, 0.5) << "three quarters of the way: the new half at half its height";
    EXPECT_TRUE(at.SettledEntries.empty()) << "the mirrored edges come with their vertices";
}

TEST(StepMotion, OnlyReflectFolds)
{
    for (std::uint64_t steps = 8; steps < 12; ++steps) {
        TPicture picture(steps);
        PerformStep(picture.Model, steps);
        TStepMotion motion(picture.Model.Vertices(), picture.Model.LastStep());
        const auto at = motion.At(picture.Model.Vertices(), 0.25);
        const bool reflect = steps % StepsPerCycle == 1;
        EXPECT_EQ(at.Fold.First, reflect ? picture.Model.Vertices().Count() / 2 : TVertexLocator::TFold{}.First)
            << picture.Model.StepName();
        EXPECT_EQ(at.Fold.Factor, reflect ? -0.5 : 1) << picture.Model.StepName();
    }
}

TEST(StepMotion, ConnectGrowsOnlyTheNewEntries)
{
    TPicture reflected(2 * StepsPerCycle + 2);
    const std::vector<std::size_t> before = {2, 1, 0, 1, 1, 0, 1, 2}; // entries of the two squares
    reflected.Model.Connect();
    TStepMotion motion(reflected.Model.Vertices(), reflected.Model.LastStep());
    ASSERT_TRUE(motion.Moves());
    const auto at = motion.At(reflected.Model.Vertices(), 0.5);
    ASSERT_EQ(at.SettledEntries.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(at.SettledEntries[k], before[k]) << k;
        EXPECT_EQ(at.Angles[k], reflected.Model.Vertices().Angle(k)) << k;
    }
    EXPECT_EQ(at.Growth, 0.5);
}

TEST(StepMotion, CompleteMovesNothing)
{
    TPicture connected(2 * StepsPerCycle + 3);
    connected.Model.Complete();
    TStepMotion motion(connected.Model.Vertices(), connected.Model.LastStep());
    EXPECT_FALSE(motion.Moves());
}

TEST(StepMotion, AFigureAtRestIsDrawnAsTheStepDrewIt)
{
    // A motion that moves nothing must give the step's own picture, whatever the step, with black
    // edges and with coloured ones.
    struct TSetting {
        bool Labels;
        bool Colours;
    };
    for (std::uint64_t steps = 8; steps <= 12; ++steps) {
        for (const TSetting setting : {TSetting{true, false}, TSetting{false, false}, TSetting{true, true}, TSetting{false, true}}) {
            SCOPED_TRACE(std::to_string(steps) + (setting.Labels ? " steps with labels" : " steps")
                         + (setting.Colours ? ", coloured" : ""));
            TPicture picture(steps);
            if (!setting.Labels)
                picture.Model.SetLabelsOff();
            if (setting.Colours)
                picture.Model.SetEdgeColoursOn();
            picture.Model.Resize(256, 257);
            const TBitmap drawn(picture.Bitmap);
            TStepMotion rest(picture.Model.Vertices(), TStep::Complete);
            picture.Model.RedrawMoving(rest.At(picture.Model.Vertices(), 0.5));
            EXPECT_TRUE(SamePicture(drawn, picture.Bitmap));
            // Every entry growing, all the way: the edge pass of growing edges draws the same.
            const std::vector<std::uint32_t> none(picture.Model.Vertices().Count(), 0);
            const TFigure& figure = picture.Model.Vertices();
            picture.Model.RedrawMoving({{figure.Angles(), figure.Count()}, none, 1, {}});
            EXPECT_TRUE(SamePicture(drawn, picture.Bitmap)) << "growing";
        }
    }
}

TEST(StepMotion, AGrowingEdgeEndsItsPartOfTheWay)
{
    // n = 0 after Connect: one edge from vertex 0 at (128, 25) to vertex 1 at (128, 231), black or
    // in the first direction's colour.
    for (const bool colours : {false, true}) {
        TPicture reflected(2);
        reflected.Model.SetConstructionOff();
        reflected.Model.SetLabelsOff();
        if (colours)
            reflected.Model.SetEdgeColoursOn();
        const TColor ink = colours ? EdgeColour(1) : clBlack;
        reflected.Model.Connect();
        TStepMotion motion(reflected.Model.Vertices(), reflected.Model.LastStep());
        reflected.Model.RedrawMoving(motion.At(reflected.Model.Vertices(), 0.5));
        // Half of 206 rows: the line ends before row 25 + 103 = 128; the circles cover rows 23 to
        // 26 and 229 to 232.
        for (int y = 27; y < 229; ++y)
            EXPECT_EQ(reflected.Bitmap.Pixel(128, y), y < 128 ? ink : clWhite) << y;
        reflected.Model.Redraw();
        for (int y = 27; y < 229; ++y)
            EXPECT_EQ(reflected.Bitmap.Pixel(128, y), ink) << "the step's picture: the whole edge, row " << y;
    }
}

TEST(StepMotion, TheNewVertexTurnsOnTheAxisInItsColumn)
{
    // n = 0 after Reflect: vertex 0 at (128, 25), the new vertex 1 at angle 3pi/2 drawn at
    // 128 + 103 * (2t - 1), rounded: over vertex 0 at first, on the axis halfway.
    struct TCase {
        double T;
        int Row;
    };
    for (const TCase c : {TCase{0.3, 87}, TCase{0.5, 128}, TCase{0.8, 190}}) {
        TPicture scaled(1);
        scaled.Model.SetConstructionOff();
        scaled.Model.SetLabelsOff();
        scaled.Model.Reflect();
        TStepMotion motion(scaled.Model.Vertices(), scaled.Model.LastStep());
        scaled.Model.RedrawMoving(motion.At(scaled.Model.Vertices(), c.T));
        // Each circle's outline crosses its column two rows above its centre and one below; the
        // column is white elsewhere.
        for (int y = 0; y < 257; ++y) {
            const bool inside = (y > 23 && y < 26) || (y > c.Row - 2 && y < c.Row + 1);
            if (inside)
                continue;
            const bool outline = y == 23 || y == 26 || y == c.Row - 2 || y == c.Row + 1;
            EXPECT_EQ(scaled.Bitmap.Pixel(128, y), outline ? clBlack : clWhite) << "t = " << c.T << ", row " << y;
        }
    }
}

TEST(StepMotion, AFoldingFrameIsThePlainDrawingAtTheFoldedPlaces)
{
    // Edges, circles and labels of the new half, drawn the plain way on the scaled ellipses; at
    // n = 7 many vertices share pixels, so the painter's shortcuts are put to the test.
    for (const std::uint64_t cycles : {2u, 4u, 7u}) {
        for (const double t : {0.1, 0.5, 0.7}) {
            TPicture scaled(cycles * StepsPerCycle + 1);
            // Coloured edges from the 4-cube on.
            if (cycles >= 4)
                scaled.Model.SetEdgeColoursOn();
            scaled.Model.Reflect();
            TStepMotion motion(scaled.Model.Vertices(), scaled.Model.LastStep());
            const auto at = motion.At(scaled.Model.Vertices(), t);
            scaled.Model.RedrawMoving(at);
            TBitmap expected(scaled.Bitmap);
            ReferenceRedraw(expected, scaled.Model, at.Fold.First, at.Fold.Factor);
            EXPECT_TRUE(SamePicture(expected, scaled.Bitmap)) << "n = " << cycles << ", t = " << t;
        }
    }
}
