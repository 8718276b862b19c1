#include "VectorPicture.h"

#include "EdgeTrails.h"
#include "model/drawing/EdgeColours.h"
#include "model/drawing/PictureLayers.h"
#include "model/drawing/PictureLayout.h"
#include "model/drawing/TPlotEvaluator.h"
#include "model/TZarel.h"
#include "output/PictureFormat.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/system/Errors.h"
#include "platform/system/MemoryBudget.h"
#include "TDeflater.h"
#include "TPdfCanvas.h"
#include "TSvgCanvas.h"

#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

// The middle of a pixel row, from its top edge.
constexpr double PixelMiddle = 0.5;

// What a vector picture holds while it is written, with room to spare. Both documents go out as
// they are drawn and hold little more than the vertices' positions and the edge trails: about
// 16 MB were measured at n = 16 (65,536 vertices, 524,288 edge entries). A PDF also holds a piece
// of its page's content and that piece compressed, and the compressors' tables.
struct TDrawingMemory {
    std::size_t PerEdgeEntry;
    std::size_t PerVertex;
    std::size_t Fixed;
};
constexpr TDrawingMemory SvgMemory{32, 128, 0};
constexpr TDrawingMemory PdfMemory{32, 128, 8 << 20};

// The height, in pixels, that the raster surface loads a font of that many points at.
int PixelHeight(int points, const TBitmap& bitmap)
{
    TFont font;
    font.Size = points;
    font.PixelsPerInch = bitmap.Defaults().PixelsPerInch;
    return font.FaceHeight();
}

void DrawHeader(const TZarel& model, TVectorCanvas& canvas)
{
    const TBitmap& bitmap = model.Bitmap();
    canvas.SetFont(HeaderFontName, PixelHeight(HeaderFontSize, bitmap));
    canvas.TextOut(HeaderMargin, HeaderMargin, HeaderText(model.N()), model.HeaderColor(), clWhite);
    if (model.ShowConstruction()) {
        const double w = canvas.TextWidth(model.StepName());
        canvas.TextOut(bitmap.Width() - w - HeaderMargin, HeaderMargin, model.StepName(), model.HeaderColor(), clWhite);
    }
}

void DrawConstruction(const TZarel& model, TVectorCanvas& canvas)
{
    const double axisY = model.CenterY() + PixelMiddle;
    canvas.DottedLine({0, axisY}, {static_cast<double>(model.Bitmap().Width()), axisY}, clBlack, clWhite);
    canvas.Circle({static_cast<double>(model.CenterX()), static_cast<double>(model.CenterY())}, DotRadius, clBlack,
                  clBlack);
}

std::vector<TRealPoint> VertexPoints(const TZarel& model, const TEllipse& ellipse)
{
    const TFigure& figure = model.Vertices();
    std::vector<TRealPoint> points(figure.Count());
    for (std::size_t k = 0; k < figure.Count(); ++k)
        points[k] = ExactPlotPosition(figure.Angle(k), ellipse);
    return points;
}

void DrawLabels(const TZarel& model, TVectorCanvas& canvas)
{
    const TFigure& figure = model.Vertices();
    canvas.SetFont(LabelFontName, PixelHeight(LabelFontSize, model.Bitmap()));
    const double h = canvas.TextHeight();
    const std::vector<TRealPoint> anchors = VertexPoints(model, LabelEllipse(model.VertexEllipse()));
    const double centerX = model.CenterX();
    const double centerY = model.CenterY();
    for (std::size_t k = 0; k < figure.Count(); ++k) {
        const std::string label = figure.Label(k);
        if (label.empty())
            continue;
        const auto cell = LabelCellCorner(anchors[k].X, anchors[k].Y, centerX, centerY, canvas.TextWidth(label), h);
        canvas.TextOut(cell.X, cell.Y, label, clBlack, clWhite);
    }
}

void DrawTrails(const TEdgeTrails& trails, const std::vector<TRealPoint>& points, TColor colour, TVectorCanvas& canvas)
{
    canvas.BeginLines(colour);
    for (std::size_t t = 0; t + 1 < trails.Starts.size(); ++t) {
        canvas.MoveTo(points[trails.Vertices[trails.Starts[t]]]);
        for (std::size_t i = trails.Starts[t] + 1; i < trails.Starts[t + 1]; ++i)
            canvas.LineTo(points[trails.Vertices[i]]);
    }
    canvas.StrokeLines();
}

void DrawEdges(const TFigure& figure, const std::vector<TRealPoint>& points, TVectorCanvas& canvas)
{
    // Edges are opaque lines of one colour under the circles, so their order makes no difference
    // and the trails' round corners lie under the circles too.
    DrawTrails(EdgeTrails(figure), points, clBlack, canvas);
}

// The edges in their directions' colours, colour by colour, the later direction's on top as in
// the raster picture.
void DrawColouredEdges(const TFigure& figure, const std::vector<TRealPoint>& points, TVectorCanvas& canvas)
{
    const TFigure::TLabelBits labels = figure.LabelBits();
    for (std::size_t ink = 1; ink <= EdgeColours.size(); ++ink) {
        const TEdgeTrails trails = EdgeTrails(figure, [&](std::size_t from, std::size_t to) {
            return EdgeInk(labels.Direction(from, to)) == ink;
        });
        if (trails.Vertices.empty())
            continue;
        DrawTrails(trails, points, EdgeColours[ink - 1], canvas);
    }
}

void DrawCircles(const std::vector<TRealPoint>& points, TVectorCanvas& canvas)
{
    for (const TRealPoint& p : points)
        canvas.Circle(p, DotRadius, clWhite, clBlack);
}

} // namespace

void DrawVectorPicture(const TZarel& model, TVectorCanvas& canvas)
{
    const TBitmap& bitmap = model.Bitmap();
    std::vector<TRealPoint> points; // the vertices', found for the edges and kept for the circles
    DrawPictureLayers(model.ShownLayers(), [&](TPictureLayer layer) {
        switch (layer) {
        case TPictureLayer::Ground:
            canvas.FillRectangle(0, 0, bitmap.Width(), bitmap.Height(), PaperColor);
            return;
        case TPictureLayer::Header:
            DrawHeader(model, canvas);
            return;
        case TPictureLayer::Construction:
            DrawConstruction(model, canvas);
            return;
        case TPictureLayer::Edges:
            points = VertexPoints(model, model.VertexEllipse());
            if (model.ShowEdgeColours())
                DrawColouredEdges(model.Vertices(), points, canvas);
            else
                DrawEdges(model.Vertices(), points, canvas);
            return;
        case TPictureLayer::Circles:
            DrawCircles(points, canvas);
            return;
        case TPictureLayer::Labels:
            DrawLabels(model, canvas);
            return;
        }
    });
}

void LoadPdfCompressor()
{
#if ZAREL_WITH_PDF
    TDeflater::Load();
#endif
}

void EncodeVectorPicture(const TZarel& model, TVectorFormat format, TByteSink& out)
{
    const TFigure& figure = model.Vertices();
    const std::size_t vertices = figure.Count();
    const std::size_t entries = figure.EdgeEntryCount();
    const std::size_t maxCount = std::numeric_limits<std::size_t>::max() / 4;
    const TDrawingMemory& memory = format == TVectorFormat::Svg ? SvgMemory : PdfMemory;
    // The drawing's memory is checked first, not found missing half-way by a killed process.
    if (vertices > maxCount / memory.PerVertex || entries > maxCount / memory.PerEdgeEntry
        || !MemoryBudget::CanHave(vertices * memory.PerVertex + entries * memory.PerEdgeEntry + memory.Fixed))
        throw EOutOfMemory();
    const double width = model.Bitmap().Width();
    const double height = model.Bitmap().Height();
    try {
        std::unique_ptr<TVectorCanvas> canvas;
        if (format == TVectorFormat::Svg)
            canvas = std::make_unique<TSvgCanvas>(width, height, out);
        else
#if ZAREL_WITH_PDF
            canvas = std::make_unique<TPdfCanvas>(width, height, out);
#else
            RequireFormatInBuild(TPictureFormat::Pdf); // raises: PDF is not in this build
#endif
        DrawVectorPicture(model, *canvas);
        canvas->Finish();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}
