#pragma once
// Draws the graph layer of the picture: the edges, the vertex circles and the labels, with
// exactly the pixels of the plain loops (every entry a line, every vertex a circle and a label,
// positions worked out each time), at a cost that hardly grows with the figure:
//  - Each vertex's pixel and label anchor are worked out once per drawing. Consecutive vertices
//    mostly share a pixel, so whole runs are settled from their two ends (TPlotEvaluator).
//  - All edges are black 1-pixel lines drawn before anything else, so their order does not
//    matter and each distinct ordered pair of end points is drawn once. Line(A, B) and
//    Line(B, A) are kept apart: they omit different end points.
//  - A circle covers exactly the pixels of any earlier circle at the same position, and a label
//    paints every pixel of its text cell (its glyphs are clipped to it), so only the last circle
//    at each position and the last label in each cell are drawn, in their order.
//  - A label's width is the sum of its characters' widths, worked out from its count of "1"s.
//    With digits of equal widths all labels are equally wide.

#include "TFigure.h"
#include "platform/graphics/TPoint.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class TCanvas;

class TGraphPainter {
public:
    struct TGeometry {
        std::int32_t CenterX = 0;
        std::int32_t CenterY = 0;
        double RadiusX = 0;
        double RadiusY = 0;
    };

    // Sets the pen, brush and text colour as the graph layer needs them, then draws the edges,
    // the circles and, with showLabels, the labels in the label font. An edge entry outside the
    // vertex list raises EListError after the lines before it are drawn.
    void Draw(TCanvas& canvas, const TFigure& figure, const TGeometry& geometry, bool showLabels);

    // New memory a drawing of a figure with that many vertices will take, for checking before
    // a step; and taking it now, so that the drawing after the step cannot run short.
    std::size_t BytesToReserve(std::size_t vertexCount) const;
    void Reserve(std::size_t vertexCount);

private:
    using TPointIndex = std::unordered_map<std::uint64_t, std::uint32_t>;

    struct TSample;
    TSample Sample(double angle) const;
    void Assign(std::size_t k, const TSample& sample);
    void LocateRange(const double* angles, std::size_t lo, std::size_t hi, const TSample& low, const TSample& high);
    void LocateVertices(const TFigure& figure, const TGeometry& geometry);
    void DrawEdges(TCanvas& canvas, const TFigure& figure);
    void DrawEveryEdge(TCanvas& canvas, const TFigure& figure);
    void DrawCircles(TCanvas& canvas);
    void DrawLabels(TCanvas& canvas, const TFigure& figure, const TGeometry& geometry);

    // Per drawing: the distinct vertex pixels and label anchors, the last vertex at each, and
    // which pixel each vertex has.
    std::vector<TPoint> VertexPoints;
    std::vector<TPoint> LabelPoints;
    TPointIndex VertexPointIndex;
    TPointIndex LabelPointIndex;
    std::vector<std::size_t> LastAtVertexPoint;
    std::vector<std::size_t> LastAtLabelPoint;
    std::unique_ptr<std::uint32_t[]> VertexPointOf; // its contents are dead between drawings
    std::size_t VertexPointRoom = 0;
    // Scratch of the passes, kept from one drawing to the next.
    std::vector<std::uint64_t> PairBits;
    std::vector<std::pair<std::size_t, std::uint32_t>> Drawn; // (vertex, point)
    void CollectInOrder(const std::vector<std::size_t>& lastAtPoint);
    void DrawEveryLabel(TCanvas& canvas, const TFigure& figure, const TGeometry& geometry, int zeroWidth, int oneWidth);

    struct TEvaluators;
    const TEvaluators* Evaluators = nullptr; // set during LocateVertices only
};
