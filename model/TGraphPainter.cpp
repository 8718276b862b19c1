#include "TGraphPainter.h"

#include "TPlotEvaluator.h"
#include "platform/graphics/Errors.h"
#include "platform/graphics/TCanvas.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <string>

namespace {

// Labels sit this many pixels outside the vertex ellipse.
constexpr double LabelGap = 3;
// Half the size of a vertex circle.
constexpr int DotRadius = 2;
constexpr int LabelFontSize = 5;
const char* const LabelFontName = "Small Fonts";

// Up to this many distinct vertex pixels the edge pass marks pairs in a bit table (2 MiB at
// most); beyond it every entry draws its line.
constexpr std::size_t MaxPairTablePoints = 4096;
constexpr std::size_t BitsPerWord = 64;
// How many entries ahead the edge pass asks for a vertex's pixel number.
constexpr std::size_t PrefetchDistance = 32;

std::uint64_t PointKey(TPoint p)
{
    return (std::uint64_t{static_cast<std::uint32_t>(p.X)} << 32) | static_cast<std::uint32_t>(p.Y);
}

// The point's number among the distinct points, which the vertex k has; keeps the last vertex
// at each point.
std::uint32_t PointId(std::vector<TPoint>& points, std::unordered_map<std::uint64_t, std::uint32_t>& index,
                      std::vector<std::size_t>& lastAt, TPoint p, std::size_t k)
{
    const auto [found, added] = index.try_emplace(PointKey(p), static_cast<std::uint32_t>(points.size()));
    if (added) {
        points.push_back(p);
        lastAt.push_back(k);
    } else {
        lastAt[found->second] = std::max(lastAt[found->second], k);
    }
    return found->second;
}

} // namespace

struct TGraphPainter::TEvaluators {
    TPlotEvaluator Vertex;
    TPlotEvaluator Label;
};

// A vertex's pixel and label anchor from one sincos. Certified: both were decided with room to
// spare inside quarter turn Quarter, so a vertex whose angle lies between two equal certified
// samples of the same quarter has their pixel and anchor too.
struct TGraphPainter::TSample {
    TPoint Vertex;
    TPoint Label;
    bool Certified = false;
    std::int64_t Quarter = 0;

    bool Settles(const TSample& other) const
    {
        return Certified && other.Certified && Quarter == other.Quarter && Vertex == other.Vertex && Label == other.Label;
    }
};

TGraphPainter::TSample TGraphPainter::Sample(double angle) const
{
    const double cosAngle = std::cos(angle);
    const double sinAngle = std::sin(angle);
    const auto vertex = Evaluators->Vertex.Evaluate(angle, cosAngle, sinAngle);
    const auto label = Evaluators->Label.Evaluate(angle, cosAngle, sinAngle);
    const bool certified = vertex.Certified && label.Certified && vertex.Quarter == label.Quarter;
    return {vertex.Point, label.Point, certified, vertex.Quarter};
}

void TGraphPainter::Assign(std::size_t k, const TSample& sample)
{
    VertexPointOf[k] = PointId(VertexPoints, VertexPointIndex, LastAtVertexPoint, sample.Vertex, k);
    PointId(LabelPoints, LabelPointIndex, LastAtLabelPoint, sample.Label, k);
}

// Vertices lo and hi are assigned; assigns those between. Those of a settled range lie before hi,
// so the last vertex at its points is already known.
void TGraphPainter::LocateRange(const double* angles, std::size_t lo, std::size_t hi, const TSample& low,
                                const TSample& high)
{
    if (hi - lo <= 1)
        return;
    if (low.Settles(high)) {
        const double least = std::min(angles[lo], angles[hi]);
        const double most = std::max(angles[lo], angles[hi]);
        const std::uint32_t vertexPoint = VertexPointOf[lo];
        std::uint32_t* pointOf = VertexPointOf.get();
        for (std::size_t k = lo + 1; k < hi; ++k) {
            const double angle = angles[k];
            if (angle >= least && angle <= most)
                pointOf[k] = vertexPoint;
            else
                Assign(k, Sample(angle));
        }
        return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    const TSample middle = Sample(angles[mid]);
    Assign(mid, middle);
    LocateRange(angles, lo, mid, low, middle);
    LocateRange(angles, mid, hi, middle, high);
}

void TGraphPainter::LocateVertices(const TFigure& figure, const TGeometry& geometry)
{
    const std::size_t count = figure.Count();
    Reserve(count);
    VertexPoints.clear();
    LabelPoints.clear();
    VertexPointIndex.clear();
    LabelPointIndex.clear();
    LastAtVertexPoint.clear();
    LastAtLabelPoint.clear();
    const TEvaluators evaluators{
        {geometry.CenterX, geometry.CenterY, geometry.RadiusX, geometry.RadiusY},
        {geometry.CenterX, geometry.CenterY, geometry.RadiusX + LabelGap, geometry.RadiusY + LabelGap}};
    Evaluators = &evaluators;
    const double* angles = figure.Angles();
    const TSample first = Sample(angles[0]);
    Assign(0, first);
    const TSample last = Sample(angles[count - 1]);
    Assign(count - 1, last);
    LocateRange(angles, 0, count - 1, first, last);
    Evaluators = nullptr;
}

void TGraphPainter::Draw(TCanvas& canvas, const TFigure& figure, const TGeometry& geometry, bool showLabels)
{
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Brush.Color = clWhite;
    canvas.Font.Color = clBlack;
    LocateVertices(figure, geometry);
    DrawEdges(canvas, figure);
    DrawCircles(canvas);
    if (showLabels)
        DrawLabels(canvas, figure, geometry);
}

void TGraphPainter::DrawEdges(TCanvas& canvas, const TFigure& figure)
{
    const std::size_t points = VertexPoints.size();
    if (points > MaxPairTablePoints) {
        DrawEveryEdge(canvas, figure);
        return;
    }
    PairBits.assign((points * points + BitsPerWord - 1) / BitsPerWord, 0);
    const std::size_t count = figure.Count();
    const std::uint32_t* pointOf = VertexPointOf.get();
    std::uint64_t* bits = PairBits.data();
    bool missingVertex = false;
    // Consecutive vertices at one pixel share a row of the table, and their lists lie one after
    // another: one loop over all their entries.
    for (std::size_t first = 0, last = 0; first < count && !missingVertex; first = last) {
        const std::uint32_t point = pointOf[first];
        while (last < count && pointOf[last] == point)
            ++last;
        const std::size_t row = point * points;
        const auto entries = figure.EdgesOfRange(first, last);
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const std::int32_t k = entries[e];
            if (static_cast<std::uint32_t>(k) >= count) {
                missingVertex = true;
                break;
            }
            // The entries name vertices all over the table: ask for their pixels early.
            if (e + PrefetchDistance < entries.size() && static_cast<std::uint32_t>(entries[e + PrefetchDistance]) < count)
                __builtin_prefetch(pointOf + entries[e + PrefetchDistance]);
            const std::size_t pair = row + pointOf[k];
            const std::uint64_t bit = std::uint64_t{1} << (pair % BitsPerWord);
            // Most pairs are met many times: only reading the word then keeps the loop free of
            // store-to-load chains.
            if ((bits[pair / BitsPerWord] & bit) == 0)
                bits[pair / BitsPerWord] |= bit;
        }
    }
    for (std::size_t word = 0; word < PairBits.size(); ++word) {
        for (std::uint64_t w = PairBits[word]; w != 0; w &= w - 1) {
            const std::size_t pair = word * BitsPerWord + static_cast<std::size_t>(__builtin_ctzll(w));
            const TPoint from = VertexPoints[pair / points];
            const TPoint to = VertexPoints[pair % points];
            canvas.Line(from.X, from.Y, to.X, to.Y);
        }
    }
    // The lines before the entry that names no vertex stay, as in a list read that fails there.
    if (missingVertex)
        throw EListError();
}

void TGraphPainter::DrawEveryEdge(TCanvas& canvas, const TFigure& figure)
{
    const std::size_t count = figure.Count();
    for (std::size_t i = 0; i < count; ++i) {
        const TPoint from = VertexPoints[VertexPointOf[i]];
        for (const std::int32_t k : figure.Edges(i)) {
            if (static_cast<std::uint32_t>(k) >= count)
                throw EListError();
            const TPoint to = VertexPoints[VertexPointOf[k]];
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
    CollectInOrder(LastAtVertexPoint);
    for (const auto& [k, point] : Drawn) {
        const TPoint p = VertexPoints[point];
        canvas.Ellipse(p.X - DotRadius, p.Y - DotRadius, p.X + DotRadius, p.Y + DotRadius);
    }
}

void TGraphPainter::DrawLabels(TCanvas& canvas, const TFigure& figure, const TGeometry& geometry)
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
        DrawEveryLabel(canvas, figure, geometry, zeroWidth, oneWidth);
        return;
    }
    const int width = length * zeroWidth;
    CollectInOrder(LastAtLabelPoint);
    for (const auto& [k, point] : Drawn) {
        TPoint anchor = LabelPoints[point];
        // The anchor is the cell's corner that faces the centre, so labels extend outwards.
        if (anchor.X < geometry.CenterX)
            anchor.X -= width;
        if (anchor.Y < geometry.CenterY)
            anchor.Y -= height;
        canvas.TextOut(anchor.X, anchor.Y, figure.Label(k));
    }
}

// Labels of different widths: every one, in order.
void TGraphPainter::DrawEveryLabel(TCanvas& canvas, const TFigure& figure, const TGeometry& geometry, int zeroWidth,
                                   int oneWidth)
{
    const TPlotEvaluator anchors(geometry.CenterX, geometry.CenterY, geometry.RadiusX + LabelGap,
                                 geometry.RadiusY + LabelGap);
    const int length = figure.LabelLength();
    const int height = canvas.TextHeight("");
    for (std::size_t k = 0; k < figure.Count(); ++k) {
        const int ones = figure.LabelOnes(k);
        TPoint anchor = anchors.Position(figure.Angle(k));
        if (anchor.X < geometry.CenterX)
            anchor.X -= (length - ones) * zeroWidth + ones * oneWidth;
        if (anchor.Y < geometry.CenterY)
            anchor.Y -= height;
        canvas.TextOut(anchor.X, anchor.Y, figure.Label(k));
    }
}

std::size_t TGraphPainter::BytesToReserve(std::size_t vertexCount) const
{
    // The small tables of the passes are left to the memory check's fixed margin.
    return vertexCount > VertexPointRoom ? vertexCount * sizeof(std::uint32_t) : 0;
}

void TGraphPainter::Reserve(std::size_t vertexCount)
{
    if (vertexCount <= VertexPointRoom)
        return;
    // The old table's contents are dead: it is given back first, and the new one not cleared.
    VertexPointOf.reset();
    VertexPointRoom = 0;
    try {
        VertexPointOf.reset(new std::uint32_t[vertexCount]);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    VertexPointRoom = vertexCount;
}
