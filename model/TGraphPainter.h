#pragma once
// Draws the graph layer of the picture: the edges, the vertex circles and the labels, with
// exactly the pixels of the plain loops (every entry a line, every vertex a circle and a label,
// positions worked out each time), at a cost that hardly grows with the figure:
//  - Each vertex's pixel and label anchor are worked out once per drawing, mostly a whole run
//    of vertices at a time (TVertexLocator).
//  - All edges are black 1-pixel lines drawn before anything else, so their order does not
//    matter and each distinct ordered pair of end points is drawn once. Line(A, B) and
//    Line(B, A) are kept apart: they omit different end points.
//  - A circle covers exactly the pixels of any earlier circle at the same position, and a label
//    paints every pixel of its text cell (its glyphs are clipped to it), so only the last circle
//    at each position and the last label in each cell are drawn, in their order.
//  - A label's width is the sum of its characters' widths. With digits of equal widths all
//    labels are equally wide, and a cell is fixed by its anchor; otherwise every label is drawn.

#include "TEllipse.h"
#include "TFigure.h"
#include "TVertexLocator.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class TCanvas;

class TGraphPainter {
public:
    // The figure on its way from one step's picture to the next: the vertices, their edges and
    // labels drawn at other angles, and new edge entries drawn only part of the way.
    struct TMotion {
        std::span<const double> Angles;              // one per vertex
        std::span<const std::uint32_t> SettledEntries; // per vertex, the entries drawn in full; empty: all
        double Growth = 1;                           // the part of the way the other entries are drawn
    };

    // Sets the pen, brush and text colour as the graph layer needs them, then draws the edges,
    // the circles and, with showLabels, the labels in the label font; with a motion, as it says.
    // An edge entry outside the vertex list raises EListError after the lines before it are drawn.
    void Draw(TCanvas& canvas, const TFigure& figure, const TEllipse& vertices, bool showLabels,
              const TMotion* motion = nullptr);

    // New memory a drawing of a figure with that many vertices will take, for checking before
    // a step; and taking it now, so that the drawing after the step cannot run short.
    std::size_t BytesToReserve(std::size_t vertexCount) const { return Locator.BytesToReserve(vertexCount); }
    void Reserve(std::size_t vertexCount) { Locator.Reserve(vertexCount); }

private:
    void DrawEdges(TCanvas& canvas, const TFigure& figure);
    void DrawEdgesByRun(TCanvas& canvas, const TFigure& figure);
    void DrawGrowingEdges(TCanvas& canvas, const TFigure& figure, const TMotion& motion);
    void DrawCircles(TCanvas& canvas);
    void DrawLabels(TCanvas& canvas, const TFigure& figure, const TEllipse& vertices);
    void DrawEveryLabel(TCanvas& canvas, const TFigure& figure, const TEllipse& vertices, int zeroWidth, int oneWidth);
    // Drawn becomes the last vertex at each point with that point, in vertex order.
    void CollectInOrder(const std::vector<std::size_t>& lastAtPoint);

    TVertexLocator Locator;
    // Scratch of the passes, kept from one drawing to the next.
    std::vector<std::uint64_t> PairBits;
    std::vector<std::uint8_t> SeenPoints;
    std::vector<std::uint32_t> RunTargets;
    std::vector<std::pair<std::size_t, std::uint32_t>> Drawn; // (vertex, point)
};
