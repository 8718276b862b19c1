#include "ReferenceDrawing.h"

#include "model/drawing/EdgeColours.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int HeaderMargin = 4;    // free pixels round the header texts
constexpr int DotRadius = 2;       // half the size of the centre dot and of a vertex circle
constexpr double LabelGap = 3;     // labels sit this far outside the vertex ellipse
constexpr int HeaderFontSize = 10;
constexpr int LabelFontSize = 5;

// Vertex k read as the plain loops read the list: an index outside it raises EListError.
TVertex VertexAt(const TFigure& figure, std::size_t k)
{
    if (k >= figure.Count())
        throw EListError();
    return figure.Vertex(k);
}

void ClearPicture(TBitmap& bitmap)
{
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = clWhite;
    canvas.Brush.Color = clWhite;
    canvas.Rectangle(0, 0, bitmap.Width(), bitmap.Height());
}

void DrawHeader(TBitmap& bitmap, const TZarel& model)
{
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font.Size = HeaderFontSize;
    canvas.Font.Name = "MS Sans Serif";
    canvas.TextOut(HeaderMargin, HeaderMargin, "n=" + std::to_string(model.N()));
    if (model.ShowConstruction()) {
        const int w = canvas.TextWidth(model.StepName());
        canvas.TextOut(bitmap.Width() - w - HeaderMargin, HeaderMargin, model.StepName());
    }
}

void DrawConstruction(TBitmap& bitmap, const TZarel& model)
{
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clBlack;
    canvas.Pen.Style = TPenStyle::psDot;
    canvas.Line(0, model.CenterY(), bitmap.Width(), model.CenterY());
    canvas.Ellipse(model.CenterX() - DotRadius, model.CenterY() - DotRadius, model.CenterX() + DotRadius,
                   model.CenterY() + DotRadius);
}

// Where vertex k is drawn on the ellipse of semi-axes sx, sy: from firstFolded on, on that ellipse
// scaled vertically by fold.
struct TPlacement {
    const TZarel& Model;
    std::size_t FirstFolded;
    double Fold;

    TPoint At(std::size_t k, double sx, double sy) const
    {
        return Model.PlotPosition(VertexAt(Model.Vertices(), k).Angle, sx, k >= FirstFolded ? sy * Fold : sy);
    }
};

// The coordinate an edge changes, read off the labels of its ends: counted from 1 at the labels'
// end, the place of the first character in which they differ; for equal labels the coordinate the
// next Complete adds.
int Direction(const std::string& from, const std::string& to)
{
    for (std::size_t p = 0; p < from.size(); ++p)
        if (from[p] != to[p])
            return static_cast<int>(from.size() - p);
    return static_cast<int>(from.size()) + 1;
}

// Every edge in the colour of its direction, direction by direction from the first, so that where
// lines meet the later direction's lies on top.
void DrawEdgesByDirection(TCanvas& canvas, const TZarel& model, const TPlacement& place)
{
    const TFigure& vertices = model.Vertices();
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < vertices.Count(); ++i)
        labels.push_back(vertices.Label(i));
    const int last = vertices.LabelLength() + 1;
    for (int direction = 1; direction <= last; ++direction) {
        canvas.Pen.Color = EdgeColour(direction);
        for (std::size_t i = 0; i < vertices.Count(); ++i) {
            const TPoint from = place.At(i, model.RadiusX(), model.RadiusY());
            for (const std::int32_t k : VertexAt(vertices, i).Edges) {
                const TPoint to = place.At(static_cast<std::size_t>(k), model.RadiusX(), model.RadiusY());
                if (Direction(labels[i], labels[static_cast<std::size_t>(k)]) == direction)
                    canvas.Line(from.X, from.Y, to.X, to.Y);
            }
        }
    }
    canvas.Pen.Color = clBlack;
}

void DrawGraph(TBitmap& bitmap, const TZarel& model, const TPlacement& place)
{
    TCanvas& canvas = bitmap.Canvas();
    const TFigure& vertices = model.Vertices();
    const double rx = model.RadiusX();
    const double ry = model.RadiusY();
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Brush.Color = clWhite;
    canvas.Font.Color = clBlack;
    if (model.ShowEdgeColours()) {
        DrawEdgesByDirection(canvas, model, place);
    } else {
        for (std::size_t i = 0; i < vertices.Count(); ++i) {
            const TPoint from = place.At(i, rx, ry);
            for (const std::int32_t k : VertexAt(vertices, i).Edges) {
                const TPoint to = place.At(static_cast<std::size_t>(k), rx, ry);
                canvas.Line(from.X, from.Y, to.X, to.Y);
            }
        }
    }
    for (std::size_t i = 0; i < vertices.Count(); ++i) {
        const TPoint p = place.At(i, rx, ry);
        canvas.Ellipse(p.X - DotRadius, p.Y - DotRadius, p.X + DotRadius, p.Y + DotRadius);
    }
    if (!model.ShowLabels())
        return;
    canvas.Font.Name = "Small Fonts";
    canvas.Font.Size = LabelFontSize;
    for (std::size_t i = 0; i < vertices.Count(); ++i) {
        const TVertex vertex = VertexAt(vertices, i);
        const int w = canvas.TextWidth(vertex.Label);
        const int h = canvas.TextHeight(vertex.Label);
        TPoint anchor = place.At(i, rx + LabelGap, ry + LabelGap);
        if (anchor.X < model.CenterX())
            anchor.X -= w;
        if (anchor.Y < model.CenterY())
            anchor.Y -= h;
        canvas.TextOut(anchor.X, anchor.Y, vertex.Label);
    }
}

} // namespace

void ReferenceRedraw(TBitmap& bitmap, const TZarel& model)
{
    ReferenceRedraw(bitmap, model, SIZE_MAX, 1);
}

void ReferenceRedraw(TBitmap& bitmap, const TZarel& model, std::size_t firstFolded, double fold)
{
    ClearPicture(bitmap);
    DrawHeader(bitmap, model);
    if (model.ShowConstruction())
        DrawConstruction(bitmap, model);
    DrawGraph(bitmap, model, {model, firstFolded, fold});
}
