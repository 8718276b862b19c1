#include "TZarel.h"

#include "ConstructionCycle.h"
#include "PictureLayout.h"
#include "PictureName.h"
#include "TPlotEvaluator.h"
#include "VectorPicture.h"
#include "platform/graphics/BmpEncoder.h"
#include "platform/graphics/Errors.h"
#include "platform/graphics/PictureFile.h"
#include "platform/graphics/PngEncoder.h"
#include "platform/graphics/TBitmap.h"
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
    Step = ::StepName(TStep::Scale);
    Redraw();
}

void TZarel::Reflect()
{
    // The list's cap is checked before any memory is asked for.
    if (2 * Figure.Count() > TFigure::MaxListSize)
        throw EListError();
    RequireStepMemory(Figure.BytesForReflect(), 2 * Figure.Count());
    Figure.Reflect();
    Step = ::StepName(TStep::Reflect);
    Redraw();
}

void TZarel::Connect()
{
    RequireStepMemory(Figure.BytesForConnect(), Figure.Count());
    Figure.Connect();
    Step = ::StepName(TStep::Connect);
    Redraw();
}

void TZarel::Complete()
{
    RequireStepMemory(Figure.BytesForComplete(), Figure.Count());
    Figure.Complete();
    Step = ::StepName(TStep::Complete);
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
        Painter.RepaintEdges(Picture, HeaderMargin, HeaderMargin + Picture.Canvas().TextHeight(Step));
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
        const int w = canvas.TextWidth(Step);
        canvas.TextOut(Picture.Width() - w - HeaderMargin, HeaderMargin, Step);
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

void TZarel::SavePicture() const
{
    SavePictureAs(PictureFileName(), TPictureFormat::Bmp);
}

void TZarel::SavePictureAs(const std::string& path, TPictureFormat format) const
{
    // The file is opened first, so that one which may not be replaced is refused before any
    // encoding work is spent.
    WriteFileReplacing(path, [this, format](TByteSink& out) { EncodePicture(format, out); });
}

void TZarel::EncodePicture(TPictureFormat format, TByteSink& out) const
{
    switch (format) {
    case TPictureFormat::Bmp: out.Write(EncodeBmp(Picture)); return;
    case TPictureFormat::Png: EncodePng(Picture, out); return;
    case TPictureFormat::Svg: EncodeVectorPicture(*this, TVectorFormat::Svg, out); return;
    case TPictureFormat::Pdf: EncodeVectorPicture(*this, TVectorFormat::Pdf, out); return;
    }
}

std::string TZarel::PictureFileName(TPictureFormat format) const
{
    return ::PictureFileName(Dimension, Step, format);
}
