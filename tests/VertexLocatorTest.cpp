#include "model/construction/TFigure.h"
#include "model/drawing/PictureLayout.h"
#include "model/drawing/TPlotEvaluator.h"
#include "model/drawing/TVertexLocator.h"
#include "platform/system/TWorkers.h"
#include "support/FigureAngles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using TPointKey = std::pair<std::int32_t, std::int32_t>;

// Every vertex worked out on its own by the rule itself: its pixel, its label anchor, and the
// last vertex at each pixel and at each anchor.
struct TExpected {
    std::vector<TPoint> Vertex;
    std::map<TPointKey, std::size_t> LastAtVertex;
    std::map<TPointKey, std::size_t> LastAtLabel;
};

TExpected Expected(const std::vector<double>& angles, const TEllipse& ellipse, const TVertexLocator::TFold& fold)
{
    TExpected expected;
    for (std::size_t k = 0; k < angles.size(); ++k) {
        const double factor = k >= fold.First ? fold.Factor : 1;
        const TPoint vertex = ReferencePlotPosition(angles[k], ScaledVertically(ellipse, factor));
        const TPoint label = ReferencePlotPosition(angles[k], ScaledVertically(LabelEllipse(ellipse), factor));
        expected.Vertex.push_back(vertex);
        expected.LastAtVertex[{vertex.X, vertex.Y}] = k;
        expected.LastAtLabel[{label.X, label.Y}] = k;
    }
    return expected;
}

std::map<TPointKey, std::size_t> LastAtByPoint(const std::vector<TPoint>& points, const std::vector<std::size_t>& lastAt)
{
    std::map<TPointKey, std::size_t> byPoint;
    for (std::size_t p = 0; p < points.size(); ++p)
        EXPECT_TRUE(byPoint.emplace(TPointKey{points[p].X, points[p].Y}, lastAt[p]).second) << "point " << p << " twice";
    return byPoint;
}

// What a locating gives, to compare thread counts with each other.
struct TLocated {
    std::vector<TPoint> VertexPoints, LabelPoints;
    std::vector<std::size_t> LastAtVertex, LastAtLabel;
    std::vector<std::uint32_t> PointOf;
    bool operator==(const TLocated&) const = default;
};

TLocated Copy(const TVertexLocator& locator, std::size_t count)
{
    return {locator.VertexPoints(), locator.LabelPoints(), locator.LastAtVertexPoint(), locator.LastAtLabelPoint(),
            {locator.PointOf(), locator.PointOf() + count + 1}};
}

// The runs cover begin .. end - 1 in order, each vertex of a run at the run's point, and two
// runs in a row differ.
void ExpectRunsIn(const TVertexLocator& locator, std::size_t begin, std::size_t end)
{
    std::size_t next = begin;
    std::uint32_t previous = UINT32_MAX;
    locator.ForEachRunIn(begin, end, [&](std::size_t first, std::size_t last, std::uint32_t point) {
        EXPECT_EQ(first, next);
        EXPECT_LT(first, last);
        EXPECT_NE(point, previous) << "run from " << first;
        for (std::size_t k = first; k < last; ++k)
            EXPECT_EQ(locator.PointOf()[k], point) << "vertex " << k;
        next = last;
        previous = point;
    });
    EXPECT_EQ(next, end);
}

// Angles that go back and forth: blocks of the figure's angles, every other block reversed and
// the blocks' order shuffled, so that points come again far apart.
std::vector<double> BackAndForth(const std::vector<double>& ascending, std::size_t block)
{
    std::vector<double> angles;
    const std::size_t blocks = (ascending.size() + block - 1) / block;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t from = (b * 7) % blocks * block; // 7 is prime to the block counts used
        const std::size_t to = std::min(ascending.size(), from + block);
        if (b % 2 == 0)
            angles.insert(angles.end(), ascending.begin() + static_cast<std::ptrdiff_t>(from),
                          ascending.begin() + static_cast<std::ptrdiff_t>(to));
        else
            angles.insert(angles.end(), ascending.rbegin() + static_cast<std::ptrdiff_t>(ascending.size() - to),
                          ascending.rbegin() + static_cast<std::ptrdiff_t>(ascending.size() - from));
    }
    return angles;
}

// Many thousands of vertices are located in pieces, on the workers: at every thread count each
// vertex has the pixel the rule gives it, each point the last vertex at it, the numbers are the
// same, and in the ascending case they follow the first vertex at each point.
TEST(VertexLocator, EveryVertexHasItsPixelAndEveryPointItsLastVertexAtEveryThreadCount)
{
    const TEllipse small{128, 134, 96, 96.5};
    const TEllipse large{960, 540, 850, 470};
    const std::vector<double> figure = FigureAngles(15);
    const std::vector<double> backAndForth = BackAndForth(figure, 1000);
    const std::vector<double> one = FigureAngles(0);
    struct TCase {
        std::string Name;
        const std::vector<double>& Angles;
        bool Ascending;
        TEllipse Ellipse;
        TVertexLocator::TFold Fold;
    };
    const TCase cases[] = {
        {"ascending, small", figure, true, small, {}},
        {"ascending, large", figure, true, large, {}},
        {"ascending, folded half", figure, true, small, {figure.size() / 2, -0.5}},
        {"ascending, flattened from vertex 5000", figure, true, large, {5000, 0}},
        {"back and forth, small", backAndForth, false, small, {}},
        {"back and forth, folded half, large", backAndForth, false, large, {backAndForth.size() / 2, -0.5}},
        {"one vertex", one, true, small, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TExpected expected = Expected(c.Angles, c.Ellipse, c.Fold);
        const std::size_t count = c.Angles.size();
        std::vector<TLocated> byThreads;
        for (const int threads : {1, 3, 16}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            TWorkers::SetCount(threads);
            TVertexLocator locator;
            locator.Locate(c.Angles, c.Ascending, c.Ellipse, c.Fold);
            const std::vector<TPoint>& points = locator.VertexPoints();
            std::vector<std::size_t> firstAt(points.size(), SIZE_MAX);
            for (std::size_t k = 0; k < count; ++k) {
                const std::uint32_t point = locator.PointOf()[k];
                ASSERT_LT(point, points.size()) << "vertex " << k;
                ASSERT_EQ(points[point], expected.Vertex[k]) << "vertex " << k;
                firstAt[point] = std::min(firstAt[point], k);
            }
            EXPECT_EQ(locator.PointOf()[count], points.size());
            if (c.Ascending) {
                EXPECT_TRUE(std::is_sorted(firstAt.begin(), firstAt.end()));
            }
            EXPECT_EQ(LastAtByPoint(points, locator.LastAtVertexPoint()), expected.LastAtVertex);
            EXPECT_EQ(LastAtByPoint(locator.LabelPoints(), locator.LastAtLabelPoint()), expected.LastAtLabel);
            ExpectRunsIn(locator, 0, count);
            ExpectRunsIn(locator, count / 3, count - count / 5);
            byThreads.push_back(Copy(locator, count));
        }
        EXPECT_TRUE(byThreads[1] == byThreads[0]);
        EXPECT_TRUE(byThreads[2] == byThreads[0]);
    }
    TWorkers::SetCount(0);
}

// Locating again reuses the pieces of the figure before: a smaller figure leaves nothing of the
// larger one behind.
TEST(VertexLocator, LocatingASmallerFigureAfterALargerOneKeepsNothingOfIt)
{
    const TEllipse ellipse{128, 134, 96, 96.5};
    const std::vector<double> small = FigureAngles(6);
    TVertexLocator fresh;
    fresh.Locate(small, true, ellipse, {});
    TVertexLocator reused;
    reused.Locate(FigureAngles(14), true, ellipse, {});
    reused.Locate(small, true, ellipse, {});
    EXPECT_TRUE(Copy(reused, small.size()) == Copy(fresh, small.size()));
}

// After a Reflect the old half's pieces are kept: every step of the cycles, located by one
// locator in turn, gives what a fresh one gives, at every thread count.
TEST(VertexLocator, LocatingEachStepInTurnGivesWhatLocatingAfreshGives)
{
    const TEllipse ellipse{128, 134, 96, 96.5};
    for (const int threads : {1, 3, 16}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        TWorkers::SetCount(threads);
        TFigure figure;
        TVertexLocator inTurn;
        inTurn.Locate(figure, ellipse);
        for (int cycle = 0; cycle < 15; ++cycle) {
            for (int step = 0; step < 4; ++step) {
                if (step == 0)
                    figure.Scale();
                else if (step == 1)
                    figure.Reflect();
                else if (step == 2)
                    figure.Connect();
                else
                    figure.Complete();
                inTurn.Locate(figure, ellipse);
                TVertexLocator fresh;
                fresh.Locate(figure, ellipse);
                ASSERT_TRUE(Copy(inTurn, figure.Count()) == Copy(fresh, figure.Count()))
                    << "cycle " << cycle << ", step " << step;
                ExpectRunsIn(inTurn, 0, figure.Count());
            }
        }
        // A motion's angles in between keep nothing for the next figure.
        inTurn.Locate(BackAndForth(std::vector<double>(figure.Angles(), figure.Angles() + figure.Count()), 100), false,
                      ellipse, {});
        figure.Scale();
        figure.Reflect();
        inTurn.Locate(figure, ellipse);
        TVertexLocator fresh;
        fresh.Locate(figure, ellipse);
        EXPECT_TRUE(Copy(inTurn, figure.Count()) == Copy(fresh, figure.Count()));
    }
    TWorkers::SetCount(0);
}

} // namespace
