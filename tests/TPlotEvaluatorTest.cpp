/*
 * Checks the pixel at which an angle on an ellipse is plotted, in two layers. An
 * extended-precision rule computed here judges both the evaluator and ReferencePlotPosition over
 * whole sets of figure angles, and a few pixels written out by hand pin the reference down. The
 * reference then judges the evaluator at angles chosen to sit beside rounding boundaries. There
 * and at the quarter turns the evaluator's Certified flag is checked too: it must be off wherever
 * plain double arithmetic would give another pixel.
 */
#include "model/drawing/TPlotEvaluator.h"
#include "support/FigureAngles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct TNamedEllipse {
    const char* Name;
    // Centre x, centre y, then the two semi-axes: a picture 256 wide has c = 128, so 128 - 25 =
    // 103 for vertices and 106 for labels.
    TEllipse Ellipse;
};

// Vertex and label ellipses of several picture sizes: centre W div 2, semi-axis c - c div 5,
// and that plus 3 for the labels.
const std::vector<TNamedEllipse> PictureEllipses = {
    {"256x257 vertices", {128, 128, 103, 103}}, {"256x257 labels", {128, 128, 106, 106}},
    {"1000x700 vertices", {500, 350, 400, 280}}, {"1000x700 labels", {500, 350, 403, 283}},
    {"3x3 vertices", {1, 1, 1, 1}},               {"3x3 labels", {1, 1, 4, 4}},
    {"255x100 vertices", {127, 50, 102, 40}},     {"255x100 labels", {127, 50, 105, 43}},
    {"0x0 vertices", {0, 0, 0, 0}},               {"0x0 labels", {0, 0, 3, 3}},
};

constexpr int LargestDimension = 20;

// The pixel rule once more, written out here on purpose: an independent statement that the
// model's ReferencePlotPosition and the evaluator are checked against.
// cos(t) and sin(t), t = 2pi - a, in extended precision: the expensive half of the rule, shared
// by every ellipse.
struct TExtendedTurn {
    long double Cos;
    long double Sin;
};

// The result runs parallel to the angles: turns[k] belongs to angles[k], which the loops below
// rely on.
std::vector<TExtendedTurn> ExtendedTurns(const std::vector<double>& angles)
{
    std::vector<TExtendedTurn> turns;
    turns.reserve(angles.size());
    for (double angle : angles) {
        // Widened before the subtraction, so that the difference is not first rounded to double.
        const long double t = TwoPiExtended - static_cast<long double>(angle);
        turns.push_back({std::cos(t), std::sin(t)});
    }
    return turns;
}

// The offset is rounded first and the centre added after. Angle pi/4 with semi-axis 103 gives
// 72.83, rounded to 73; sin(t) is negative there, so about (128, 128) the pixel is (201, 55). The
// order matters because rint takes ties to the even number in the default rounding mode: an offset
// of 0.5 becomes 0, but 1 + 0.5 would become 2.
TPoint ExtendedPixel(const TExtendedTurn& turn, const TEllipse& ellipse)
{
    return {ellipse.CenterX + static_cast<std::int32_t>(std::rint(turn.Cos * static_cast<long double>(ellipse.SemiAxisX))),
            ellipse.CenterY + static_cast<std::int32_t>(std::rint(turn.Sin * static_cast<long double>(ellipse.SemiAxisY)))};
}

TEST(TPlotEvaluator, GivesTheExtendedPrecisionPixelForEveryFigureAngleUpToDimension20)
{
    const auto angles = AllFigureAnglesUpTo(LargestDimension);
    // Dimension n contributes 2^n angles, so 0 to 20 give 2^21 - 1 = 2,097,151; a shorter list
    // would let the loops below pass while checking less.
    ASSERT_EQ(angles.size(), (std::size_t{1} << (LargestDimension + 1)) - 1);
    const auto turns = ExtendedTurns(angles);
    for (const auto& [name, ellipse] : PictureEllipses) {
        const TPlotEvaluator evaluator(ellipse);
        std::size_t mismatches = 0;
        for (std::size_t k = 0; k < angles.size(); ++k) {
            // The counter moves only on a mismatch; the first five are reported one by one and the
            // rest only counted.
            if (evaluator.Position(angles[k]) != ExtendedPixel(turns[k], ellipse) && mismatches++ < 5)
                ADD_FAILURE() << name << ": angle " << angles[k];
        }
        EXPECT_EQ(mismatches, 0u) << name;
    }
}

TEST(TPlotEvaluator, ReferenceFollowsTheExtendedPrecisionRule)
{
    const auto angles = AllFigureAnglesUpTo(12);
    const auto turns = ExtendedTurns(angles);
    for (const auto& [name, ellipse] : PictureEllipses)
        for (std::size_t k = 0; k < angles.size(); ++k)
            ASSERT_EQ(ReferencePlotPosition(angles[k], ellipse), ExtendedPixel(turns[k], ellipse))
                << name << ": angle " << angles[k];
}

TEST(TPlotEvaluator, ReferenceGivesTheWorkedPositions)
{
    // 256x257 at n = 2 and n = 3 (vertex ellipse 103 round (128, 128)).
    const auto n2 = FigureAngles(2);
    // Counter-clockwise from the upper right, since y grows downwards.
    const std::vector<TPoint> expected2 = {{201, 55}, {55, 55}, {55, 201}, {201, 201}};
    const auto n3 = FigureAngles(3);
    const std::vector<TPoint> expected3 = {{223, 89}, {167, 33}, {89, 33}, {33, 89},
                                           {33, 167}, {89, 223}, {167, 223}, {223, 167}};
    for (std::size_t k = 0; k < n2.size(); ++k)
        EXPECT_EQ(ReferencePlotPosition(n2[k], {128, 128, 103, 103}), expected2[k]) << k;
    for (std::size_t k = 0; k < n3.size(); ++k)
        EXPECT_EQ(ReferencePlotPosition(n3[k], {128, 128, 103, 103}), expected3[k]) << k;
}

// Angles next to those whose product with the semi-axis is exactly a half: double precision
// alone rounds some of them the other way.
std::vector<double> AnglesNearHalves(int semiAxis)
{
    constexpr int Neighbours = 40;
    std::vector<double> angles;
    // k + 0.5 stays strictly between -semiAxis and semiAxis, so acos is defined: semi-axis 2 gives
    // -1.5, -0.5, 0.5 and 1.5.
    for (int k = -semiAxis; k < semiAxis; ++k) {
        const double exact = std::acos((k + 0.5) / semiAxis);
        // The first two centres have the same cosine and put x on a half; the third, a quarter
        // turn on, has that value as its sine and puts y on one.
        for (double centre : {exact, 2 * std::numbers::pi - exact, exact + std::numbers::pi / 2}) {
            double below = centre;
            double above = centre;
            for (int step = 0; step < Neighbours; ++step) {
                // Each step goes one representable double further out. The targets -1 and 8 lie
                // beyond every centre, so the direction never turns.
                angles.push_back(below = std::nextafter(below, -1.0));
                angles.push_back(above = std::nextafter(above, 8.0));
            }
        }
    }
    return angles;
}

TEST(TPlotEvaluator, FallsBackToExtendedPrecisionWhereDoubleRoundsTheOtherWay)
{
    std::size_t doubleWouldDiffer = 0;
    for (int semiAxis : {2, 3, 4, 7, 103, 400}) {
        const TPlotEvaluator evaluator({0, 0, static_cast<double>(semiAxis), static_cast<double>(semiAxis)});
        for (double angle : AnglesNearHalves(semiAxis)) {
            const auto expected = ReferencePlotPosition(angle, {0, 0, static_cast<double>(semiAxis), static_cast<double>(semiAxis)});
            // The pixel that double arithmetic alone would give; with the centre at (0, 0) it is
            // just the rounded offset.
            const auto plainX = static_cast<std::int32_t>(std::nearbyint(std::cos(angle) * semiAxis));
            const auto plainY = static_cast<std::int32_t>(std::nearbyint(-std::sin(angle) * semiAxis));
            doubleWouldDiffer += plainX != expected.X || plainY != expected.Y;
            const auto result = evaluator.Evaluate(angle);
            ASSERT_EQ(result.Point, expected) << "semi-axis " << semiAxis << ", angle " << angle;
            // Checked in one direction only: the evaluator may also decline to certify a pixel
            // that double gets right.
            if (plainX != expected.X || plainY != expected.Y) {
                EXPECT_FALSE(result.Certified) << "semi-axis " << semiAxis << ", angle " << angle;
            }
        }
    }
    // The fixture must hold cases where double precision alone gets the pixel wrong.
    EXPECT_GT(doubleWouldDiffer, 100u);
}

TEST(TPlotEvaluator, DoesNotCertifyAnglesOnAQuarterTurn)
{
    const TPlotEvaluator evaluator({128, 128, 103, 103});
    struct TCase {
        double Angle;
        bool Certified;
        // Compared only for certified angles; the 0 in the other rows is a filler.
        std::int64_t Quarter;
    };
    const double pi = std::numbers::pi;
    // Closeness counts as well as equality: 1e-12 past pi/2 is still not certified, while 1e-6
    // past it is, in quarter 1.
    const std::vector<TCase> cases = {
        {0, false, 0},          {pi / 4, true, 0},      {pi / 2, false, 0},     {3 * pi / 4, true, 1},
        {pi, false, 0},         {5 * pi / 4, true, 2},  {3 * pi / 2, false, 0}, {7 * pi / 4, true, 3},
        {2 * pi, false, 0},     {pi / 2 + 1e-12, false, 0}, {pi / 2 + 1e-6, true, 1},
    };
    for (const auto& c : cases) {
        const auto result = evaluator.Evaluate(c.Angle);
        EXPECT_EQ(result.Certified, c.Certified) << c.Angle;
        if (c.Certified) {
            EXPECT_EQ(result.Quarter, c.Quarter) << c.Angle;
        }
    }
}

} // namespace
