#include "TZarel.h"

#include "ConstructionCycle.h"
#include "model/drawing/PictureLayout.h"
#include "model/drawing/TPlotEvaluator.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "platform/system/MemoryBudget.h"

#include <string>

TZarel::TZarel(TBitmap& bitmap) : Picture(bitmap)
{
    CalcGeometry();
    Redraw();
}

void TZarel::RequireStepMemory(std::size_t figureBytes, std::size_t vertexCount)
{
    const std::size_t bytes = figureBytes + Painter.BytesToReserve(vertexCount);
    if (bytes == 0)
        return;
    if (!MemoryBudget::CanHave(bytes))
        throw EOutOfMemory();
    // The drawing's tables are taken now, so that the redraw after the step cannot fail.
    Painter.Reserve(vertexCount);
}

void TZarel::Scale()
{
    RequireStepMemory(0, Figure.Count());
    Figure.Scale();
    Step = TStep::Scale;
    Redraw();
}

void TZarel::Reflect()
{
    // The list's cap is checked before any memory is asked for.
    if (2 * Figure.Count() > TFigure::MaxListSize)
        throw EListError();
    RequireStepMemory(Figure.BytesForReflect(), 2 * Figure.Count());
    Figure.Reflect();
    Step = TStep::Reflect;
    Redraw();
}

void TZarel::Connect()
{
    RequireStepMemory(Figure.BytesForConnect(), Figure.Count());
    Figure.Connect();
    Step = TStep::Connect;
    Redraw();
}

void TZarel::Complete()
{
    RequireStepMemory(Figure.BytesForComplete(), Figure.Count());
    Figure.Complete();
    Step = TStep::Complete;
    ++Dimension;
    Redraw();
}

void TZarel::Resize(std::int32_t width, std::int32_t height)
{
    Picture.SetWidth(width);
    Picture.SetHeight(height);
    CalcGeometry();
    Redraw();
}

void TZarel::CalcGeometry()
{
    CX = Picture.Width() / 2;
    CY = Picture.Height() / 2;
    RX = CX - CX / EllipseMarginDivisor;
    RY = CY - CY / EllipseMarginDivisor;
}

void TZarel::Redraw()
{
    RedrawWith(nullptr);
}

void TZarel::RedrawMoving(const TGraphPainter::TMotion& motion)
{
    RedrawWith(&motion);
}

void TZarel::RedrawWith(const TGraphPainter::TMotion* motion)
{
    // With the edges laid as marks beforehand, clearing the picture paints them too, in one pass
    // over it; the header and the construction marks drawn next go under them again.
    const bool edgesFirst = !motion && Painter.LayEdgesFirst(Picture, Figure, VertexEllipse());
    if (edgesFirst)
        ClearPictureUnderEdges();
    else
        ClearPicture();
    DrawHeader();
    if (ShowConstructionFlag)
        DrawConstruction();
    if (edgesFirst) {
        Painter.RepaintEdges(Picture, HeaderMargin, HeaderMargin + Picture.Canvas().TextHeight(StepName()));
        if (ShowConstructionFlag)
            Painter.RepaintEdges(Picture, CY - DotRadius, CY + DotRadius);
    }
    Painter.Draw(Picture, Figure, VertexEllipse(), ShowLabelsFlag, motion, edgesFirst);
}

void TZarel::ClearPictureUnderEdges()
{
    // The canvas is left as ClearPicture leaves it; the background colour it would set is set
    // again by the header's text before anything uses it.
    TCanvas& canvas = Picture.Canvas();
    canvas.Pen.Color = clWhite;
    canvas.Brush.Color = clWhite;
    Painter.PaintEdgesOnPaper(Picture, canvas.Brush.Color);
}

void TZarel::ClearPicture()
{
    TCanvas& canvas = Picture.Canvas();
    canvas.Pen.Color = clWhite;
    canvas.Brush.Color = clWhite;
    canvas.Rectangle(0, 0, Picture.Width(), Picture.Height());
}

void TZarel::DrawHeader()
{
    TCanvas& canvas = Picture.Canvas();
    // The text colour is left as the last drawing stage set it.
    canvas.Font.Size = HeaderFontSize;
    canvas.Font.Name = HeaderFontName;
    HeaderTextColor = canvas.Font.Color;
    canvas.TextOut(HeaderMargin, HeaderMargin, HeaderText(Dimension));
    if (ShowConstructionFlag) {
        const std::string step = StepName();
        const int w = canvas.TextWidth(step);
        canvas.TextOut(Picture.Width() - w - HeaderMargin, HeaderMargin, step);
    }
}

void TZarel::DrawConstruction()
{
    TCanvas& canvas = Picture.Canvas();
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clBlack;
    canvas.Pen.Style = TPenStyle::psDot;
    canvas.Line(0, CY, Picture.Width(), CY);
    canvas.Ellipse(CX - DotRadius, CY - DotRadius, CX + DotRadius, CY + DotRadius);
}

void TZarel::DrawGraph()
{
    Painter.Draw(Picture, Figure, VertexEllipse(), ShowLabelsFlag);
}

TPoint TZarel::PlotPosition(double angle, double sx, double sy) const
{
    return ReferencePlotPosition(angle, {CX, CY, sx, sy});
}
