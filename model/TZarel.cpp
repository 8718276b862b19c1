/*
 * Carries the figure through its construction steps and keeps the bitmap showing the current
 * state. A step first secures the memory for the figure and the painter's tables, then changes the
 * figure, records its name and redraws, so a refusal leaves everything as it was. A redraw goes
 * through the painter, which calls back for the ground, header and construction layers. The centre
 * and radii come from the bitmap's size, so they are worked out again before drawing whenever that
 * size changes.
 */
#include "TZarel.h"

#include "ConstructionCycle.h"
#include "model/drawing/PictureLayout.h"
#include "model/drawing/TPlotEvaluator.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "platform/system/MemoryBudget.h"

#include <cassert>
#include <string>

TZarel::TZarel(TBitmap& bitmap) : Picture(bitmap)
{
    CalcGeometry();
    Redraw();
}

void TZarel::RequireStepMemory(std::size_t figureBytes, std::size_t vertexCount)
{
    const std::size_t bytes = figureBytes + Painter.BytesToReserve(vertexCount);
    // When the tables already have room and the figure takes nothing, a tight budget cannot stop
    // the step.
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
    // The tables are sized for the figure after the step: 8 vertices now means room for 16.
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
    // N counts completed cycles, so the other three steps leave it alone.
    ++Dimension;
    Redraw();
}

void TZarel::Back()
{
    if (!CanGoBack())
        return;
    // Asked before the figure goes back, because afterwards LastStep names the step before.
    if (Figure.LastStep() == TStep::Complete)
        --Dimension;
    // No memory is taken: the figure gives up what the step added, and the drawing's tables
    // were taken for the larger figure.
    Figure.Back();
    // With no step left the name returns to Complete, its value before the first step.
    Step = CanGoBack() ? Figure.LastStep() : TStep::Complete;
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
    // Halves round down, so a width of 401 puts the centre at 200.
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

class TZarel::TBackdropDrawer final : public TGraphPainter::TBackdrop {
public:
    explicit TBackdropDrawer(TZarel& model) : Model(model) {}
    TRows DrawLayer(TPictureLayer layer) override;

private:
    TZarel& Model;
};

void TZarel::RedrawWith(const TGraphPainter::TMotion* motion)
{
    TBackdropDrawer backdrop(*this);
    Painter.DrawPicture(Picture, Figure, VertexEllipse(), ShownLayers(), backdrop, motion);
}

TGraphPainter::TBackdrop::TRows TZarel::TBackdropDrawer::DrawLayer(TPictureLayer layer)
{
    switch (layer) {
    case TPictureLayer::Ground:
        Model.ClearPicture();
        return {0, Model.Picture.Height()};
    case TPictureLayer::Header:
        Model.DrawHeader();
        // The height is measured after DrawHeader because that call sets the font it depends on.
        return {HeaderMargin, HeaderMargin + Model.Picture.Canvas().TextHeight(Model.StepName())};
    case TPictureLayer::Construction:
        Model.DrawConstruction();
        // The axis runs along row CY, inside the dot's rows, so the dot alone fixes the range.
        return {Model.CY - DotRadius, Model.CY + DotRadius};
    case TPictureLayer::Edges:
    case TPictureLayer::Circles:
    case TPictureLayer::Labels:
        break;
    }
    assert(false && "the graph's layers are the painter's");
    return {};
}

void TZarel::ClearPicture()
{
    TCanvas& canvas = Picture.Canvas();
    // The outline takes the paper colour too, or the cleared picture would keep a frame in the
    // last pen colour.
    canvas.Pen.Color = PaperColor;
    canvas.Brush.Color = PaperColor;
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
        // Measured in the header font set above, so that the name ends HeaderMargin short of the
        // right edge.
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
