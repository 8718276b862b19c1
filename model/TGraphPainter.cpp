#include "TGraphPainter.h"

#include "PictureLayout.h"
#include "TPlotEvaluator.h"
#include "platform/graphics/Errors.h"
#include "platform/graphics/TCanvas.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <numeric>
#include <string>

namespace {

// Up to this many distinct vertex pixels the edge pass marks pairs in a bit table (2 MiB at
// most); beyond it pairs are told apart within each run of vertices at one pixel.
constexpr std::size_t MaxPairTablePoints = 4096;
constexpr std::size_t BitsPerWord = 64;

// Marks the pixel of every vertex the entries name; an entry that names no vertex marks the slot
// past the points. A run meets each target many times: marks without reads keep the loop free
// of store-to-load chains. The arguments come by value so that the byte stores cannot make the
// compiler read them again.
void MarkTargets(std::span<const std::int32_t> entries, const std::uint32_t* pointOf, std::size_t count,
                 std::uint8_t* seen)
{
    for (const std::int32_t k : entries)
        seen[pointOf[std::min<std::size_t>(static_cast<std::uint32_t>(k), count)]] = 1;
}

} // namespace

void TGraphPainter::Draw(TCanvas& canvas, const TFigure& figure, const TEllipse& vertices, bool showLabels,
                         const TMotion* motion)
{
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Brush.Color = clWhite;
    canvas.Font.Color = clBlack;
    if (motion) {
        assert(motion->Angles.size() == figure.Count());
        const bool ascending = std::is_sorted(motion->Angles.begin(), motion->Angles.end());
        Locator.Locate(motion->Angles, ascending, vertices);
    } else {
        Locator.Locate(figure, vertices);
    }
    if (motion && !motion->SettledEntries.empty())
        DrawGrowingEdges(canvas, figure, *motion);
    else
        DrawEdges(canvas, figure);
    DrawCircles(canvas);
    if (showLabels)
        DrawLabels(canvas, figure, vertices);
}

void TGraphPainter::DrawEdges(TCanvas& canvas, const TFigure& figure)
{
    const std::vector<TPoint>& points = Locator.VertexPoints();
    const std::size_t pointCount = points.size();
    if (pointCount > MaxPairTablePoints) {
        DrawEdgesByRun(canvas, figure);
        return;
    }
    PairBits.assign((pointCount * pointCount + BitsPerWord - 1) / BitsPerWord, 0);
    SeenPoints.assign(pointCount + 1, 0);
    const std::size_t count = figure.Count();
    const std::uint32_t* pointOf = Locator.PointOf();
    std::uint64_t* bits = PairBits.data();
    std::uint8_t* seen = SeenPoints.data();
    bool missingVertex = false;
    // The vertices of a run share a row of the table, and their lists lie one after another:
    // one loop over all their entries.
    Locator.ForEachRun([&](std::size_t first, std::size_t last, std::uint32_t point) {
        if (missingVertex)
            return;
        auto entries = figure.EdgesOfRange(first, last);
        const std::size_t row = point * pointCount;
        if (entries.size() < pointCount) {
            // A short run: its pairs go straight into the row.
            for (const std::int32_t k : entries) {
                if (static_cast<std::uint32_t>(k) >= count) {
                    missingVertex = true;
                    return;
                }
                const std::size_t pair = row + pointOf[k];
                bits[pair / BitsPerWord] |= std::uint64_t{1} << (pair % BitsPerWord);
            }
            return;
        }
        MarkTargets(entries, pointOf, count, seen);
        if (seen[pointCount]) {
            // An entry names no vertex: only the entries before it count.
            missingVertex = true;
            const auto missing = std::find_if(entries.begin(), entries.end(), [count](std::int32_t k) {
                return static_cast<std::uint32_t>(k) >= count;
            });
            std::fill(seen, seen + pointCount + 1, 0);
            MarkTargets(entries.first(static_cast<std::size_t>(missing - entries.begin())), pointOf, count, seen);
        }
        // A long run's marks are gathered into the row afterwards.
        for (std::size_t q = 0; q < pointCount; ++q) {
            if (seen[q]) {
                bits[(row + q) / BitsPerWord] |= std::uint64_t{1} << ((row + q) % BitsPerWord);
                seen[q] = 0;
            }
        }
    });
    for (std::size_t word = 0; word < PairBits.size(); ++word) {
        for (std::uint64_t w = PairBits[word]; w != 0; w &= w - 1) {
            const std::size_t pair = word * BitsPerWord + static_cast<std::size_t>(__builtin_ctzll(w));
            const TPoint from = points[pair / pointCount];
            const TPoint to = points[pair % pointCount];
            canvas.Line(from.X, from.Y, to.X, to.Y);
        }
    }
    // The lines before the entry that names no vertex stay, as in a list read that fails there.
    if (missingVertex)
        throw EListError();
}

// Too many distinct pixels for the pair table: pairs are told apart within each run of vertices
// at one pixel instead. Every edge is a black line of the solid pen, so a pair drawn twice, or in
// another order, gives the same pixels.
void TGraphPainter::DrawEdgesByRun(TCanvas& canvas, const TFigure& figure)
{
    const std::vector<TPoint>& points = Locator.VertexPoints();
    const std::size_t count = figure.Count();
    const std::uint32_t* pointOf = Locator.PointOf();
    SeenPoints.assign(points.size(), 0);
    RunTargets.clear();
    bool missingVertex = false;
    Locator.ForEachRun([&](std::size_t first, std::size_t last, std::uint32_t point) {
        if (missingVertex)
            return;
        for (const std::int32_t k : figure.EdgesOfRange(first, last)) {
            if (static_cast<std::uint32_t>(k) >= count) {
                missingVertex = true; // only the entries before it count
                break;
            }
            const std::uint32_t target = pointOf[k];
            if (!SeenPoints[target]) {
                SeenPoints[target] = 1;
                RunTargets.push_back(target);
            }
        }
        const TPoint from = points[point];
        for (const std::uint32_t target : RunTargets) {
            SeenPoints[target] = 0;
            canvas.Line(from.X, from.Y, points[target].X, points[target].Y);
        }
        RunTargets.clear();
    });
    if (missingVertex)
        throw EListError();
}

// Every entry in turn: the settled ones as lines to their vertex, the others as lines towards it
// that end the motion's part of the way there.
void TGraphPainter::DrawGrowingEdges(TCanvas& canvas, const TFigure& figure, const TMotion& motion)
{
    assert(motion.SettledEntries.size() == figure.Count());
    const std::vector<TPoint>& points = Locator.VertexPoints();
    const std::uint32_t* pointOf = Locator.PointOf();
    for (std::size_t i = 0; i < figure.Count(); ++i) {
        const TPoint from = points[pointOf[i]];
        const std::span<const std::int32_t> entries = figure.Edges(i);
        for (std::size_t e = 0; e < entries.size(); ++e) {
            if (static_cast<std::uint32_t>(entries[e]) >= figure.Count())
                throw EListError();
            TPoint to = points[pointOf[entries[e]]];
            if (e >= motion.SettledEntries[i]) {
                to.X = from.X + static_cast<std::int32_t>(std::lround(motion.Growth * (to.X - from.X)));
                to.Y = from.Y + static_cast<std::int32_t>(std::lround(motion.Growth * (to.Y - from.Y)));
            }
            canvas.Line(from.X, from.Y, to.X, to.Y);
        }
    }
}

// Drawn becomes the last vertex at each point with that point, in vertex order.
void TGraphPainter::CollectInOrder(const std::vector<std::size_t>& lastAtPoint)
{
    Drawn.clear();
    for (std::size_t point = 0; point < lastAtPoint.size(); ++point)
        Drawn.emplace_back(lastAtPoint[point], static_cast<std::uint32_t>(point));
    std::sort(Drawn.begin(), Drawn.end());
}

void TGraphPainter::DrawCircles(TCanvas& canvas)
{
    CollectInOrder(Locator.LastAtVertexPoint());
    for (const auto& [k, point] : Drawn) {
        const TPoint p = Locator.VertexPoints()[point];
        canvas.Ellipse(p.X - DotRadius, p.Y - DotRadius, p.X + DotRadius, p.Y + DotRadius);
    }
}

void TGraphPainter::DrawLabels(TCanvas& canvas, const TFigure& figure, const TEllipse& vertices)
{
    canvas.Font.Name = LabelFontName;
    canvas.Font.Size = LabelFontSize;
    const int length = figure.LabelLength();
    const int zeroWidth = canvas.TextWidth("0");
    const int oneWidth = canvas.TextWidth("1");
    const int height = canvas.TextHeight("");
    if (length == 0)
        return; // every label is empty and draws nothing
    // With digits of equal widths every label has the same width, and its cell is fixed by its
    // anchor alone.
    if (zeroWidth != oneWidth) {
        DrawEveryLabel(canvas, figure, vertices, zeroWidth, oneWidth);
        return;
    }
    const int width = length * zeroWidth;
    CollectInOrder(Locator.LastAtLabelPoint());
    for (const auto& [k, point] : Drawn) {
        const TPoint anchor = Locator.LabelPoints()[point];
        const auto cell = LabelCellCorner(anchor.X, anchor.Y, vertices.CenterX, vertices.CenterY, width, height);
        canvas.TextOut(cell.X, cell.Y, figure.Label(k));
    }
}

// Labels of different widths: every one, in order.
void TGraphPainter::DrawEveryLabel(TCanvas& canvas, const TFigure& figure, const TEllipse& vertices, int zeroWidth,
                                   int oneWidth)
{
    const TPlotEvaluator anchors(LabelEllipse(vertices));
    const int length = figure.LabelLength();
    const int height = canvas.TextHeight("");
    for (std::size_t k = 0; k < figure.Count(); ++k) {
        const int ones = figure.LabelOnes(k);
        const TPoint anchor = anchors.Position(figure.Angle(k));
        const int width = (length - ones) * zeroWidth + ones * oneWidth;
        const auto cell = LabelCellCorner(anchor.X, anchor.Y, vertices.CenterX, vertices.CenterY, width, height);
        canvas.TextOut(cell.X, cell.Y, figure.Label(k));
    }
}

