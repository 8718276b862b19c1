#include "ReferenceDrawing.h"

#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"

#include <cstdint>
#include <string>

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
    for (std::size_t i = 0; i < vertices.Count(); ++i) {
        const TPoint from = place.At(i, rx, ry);
        for (const std::int32_t k : VertexAt(vertices, i).Edges) {
            const TPoint to = place.At(static_cast<std::size_t>(k), rx, ry);
            canvas.Line(from.X, from.Y, to.X, to.Y);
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
