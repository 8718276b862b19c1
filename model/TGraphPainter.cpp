#include "TGraphPainter.h"

#include "TPlotEvaluator.h"
#include "platform/graphics/Errors.h"
#include "platform/graphics/TCanvas.h"

#include <algorithm>
#include <cmath>
#include <new>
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

std::uint64_t PointKey(TPoint p)
{
    return (std::uint64_t{static_cast<std::uint32_t>(p.X)} << 32) | static_cast<std::uint32_t>(p.Y);
}

std::uint32_t PointId(std::vector<TPoint>& points, std::unordered_map<std::uint64_t, std::uint32_t>& index, TPoint p)
{
    const auto [found, added] = index.try_emplace(PointKey(p), static_cast<std::uint32_t>(points.size()));
    if (added)
        points.push_back(p);
    return found->second;
}

template <typename T>
void GrowTo(std::vector<T>& items, std::size_t count)
{
    if (items.size() >= count)
        return;
    try {
        items.reserve(count); // exactly: resize alone may take up to twice the room
        items.resize(count);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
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
    VertexPointOf[k] = PointId(VertexPoints, VertexPointIndex, sample.Vertex);
    LabelPointOf[k] = PointId(LabelPoints, LabelPointIndex, sample.Label);
}

// Vertices lo and hi are assigned; assigns those between.
void TGraphPainter::LocateRange(const double* angles, std::size_t lo, std::size_t hi, const TSample& low,
                                const TSample& high)
{
    if (hi - lo <= 1)
        return;
    if (low.Settles(high)) {
        const double least = std::min(angles[lo], angles[hi]);
        const double most = std::max(angles[lo], angles[hi]);
        const std::uint32_t vertexPoint = VertexPointOf[lo];
        const std::uint32_t labelPoint = LabelPointOf[lo];
        for (std::size_t k = lo + 1; k < hi; ++k) {
            const double angle = angles[k];
            if (angle >= least && angle <= most) {
                VertexPointOf[k] = vertexPoint;
                LabelPointOf[k] = labelPoint;
            } else {
                Assign(k, Sample(angle));
            }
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
    DrawCircles(canvas, figure.Count());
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
    const std::uint32_t* pointOf = VertexPointOf.data();
    std::uint64_t* bits = PairBits.data();
    bool missingVertex = false;
    for (std::size_t i = 0; i < count && !missingVertex; ++i) {
        const std::size_t row = pointOf[i] * points;
        for (const std::int32_t k : figure.Edges(i)) {
            if (static_cast<std::uint32_t>(k) >= count) {
                missingVertex = true;
                break;
            }
            const std::size_t pair = row + pointOf[k];
            bits[pair / BitsPerWord] |= std::uint64_t{1} << (pair % BitsPerWord);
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

void TGraphPainter::DrawCircles(TCanvas& canvas, std::size_t count)
{
    // From the last vertex backwards, the first at each pixel is the one left on top.
    Seen.assign(VertexPoints.size(), 0);
    Drawn.clear();
    for (std::size_t k = count; k-- > 0 && Drawn.size() < VertexPoints.size();) {
        const std::uint32_t point = VertexPointOf[k];
        if (!Seen[point]) {
            Seen[point] = 1;
            Drawn.push_back(point);
        }
    }
    for (auto point = Drawn.rbegin(); point != Drawn.rend(); ++point) {
        const TPoint p = VertexPoints[*point];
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
    // A label's cell is fixed by its anchor and its width; with equal digit widths by the anchor.
    const bool widthsVary = zeroWidth != oneWidth;
    const std::size_t widthsPerAnchor = widthsVary ? static_cast<std::size_t>(length) + 1 : 1;
    const std::size_t cells = LabelPoints.size() * widthsPerAnchor;
    const std::size_t count = figure.Count();
    Seen.assign(cells, 0);
    Drawn.clear();
    for (std::size_t k = count; k-- > 0 && (widthsVary || Drawn.size() < cells);) {
        const std::size_t cell = LabelPointOf[k] * widthsPerAnchor + (widthsVary ? figure.LabelOnes(k) : 0);
        if (!Seen[cell]) {
            Seen[cell] = 1;
            Drawn.push_back(k);
        }
    }
    for (auto k = Drawn.rbegin(); k != Drawn.rend(); ++k) {
        const int ones = figure.LabelOnes(*k);
        const int width = (length - ones) * zeroWidth + ones * oneWidth;
        TPoint anchor = LabelPoints[LabelPointOf[*k]];
        // The anchor is the cell's corner that faces the centre, so labels extend outwards.
        if (anchor.X < geometry.CenterX)
            anchor.X -= width;
        if (anchor.Y < geometry.CenterY)
            anchor.Y -= height;
        canvas.TextOut(anchor.X, anchor.Y, figure.Label(*k));
    }
}

std::size_t TGraphPainter::BytesToReserve(std::size_t vertexCount) const
{
    // A grown table is a new block, taken while the old one is still held. The small tables of
    // the passes are left to the memory check's fixed margin.
    std::size_t bytes = 0;
    if (vertexCount > VertexPointOf.capacity())
        bytes += vertexCount * sizeof(std::uint32_t);
    if (vertexCount > LabelPointOf.capacity())
        bytes += vertexCount * sizeof(std::uint32_t);
    return bytes;
}

void TGraphPainter::Reserve(std::size_t vertexCount)
{
    GrowTo(VertexPointOf, vertexCount);
    GrowTo(LabelPointOf, vertexCount);
}
