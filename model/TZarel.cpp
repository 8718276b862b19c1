#include "TZarel.h"

#include "PictureName.h"
#include "platform/graphics/Errors.h"
#include "platform/graphics/PictureFile.h"
#include "platform/graphics/TBitmap.h"

#include <cmath>
#include <string>

namespace {

// 2 pi correctly rounded to the 64-bit significand of x86-64 long double.
constexpr long double TwoPi = 6.283185307179586477L;
// Labels sit this many pixels outside the vertex ellipse.
constexpr double LabelGap = 3;
// Half the size of a vertex circle and of the centre dot.
constexpr int DotRadius = 2;
// Free pixels between the picture's edges and the header texts.
constexpr int HeaderMargin = 4;

} // namespace

TZarel::TZarel(TBitmap& bitmap) : Picture(bitmap)
{
    CalcGeometry();
    Redraw();
}

void TZarel::Scale()
{
    Figure.Scale();
    Step = "Scale";
    Redraw();
}

void TZarel::Reflect()
{
    Figure.Reflect();
    Step = "Reflect";
    Redraw();
}

void TZarel::Connect()
{
    Figure.Connect();
    Step = "Connect";
    Redraw();
}

void TZarel::Complete()
{
    Figure.Complete();
    Step = "Complete";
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
    RX = CX - CX / 5;
    RY = CY - CY / 5;
}

void TZarel::Redraw()
{
    ClearPicture();
    DrawHeader();
    if (ShowConstructionFlag)
        DrawConstruction();
    DrawGraph();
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
    canvas.Font.Size = 10;
    canvas.Font.Name = "MS Sans Serif";
    canvas.TextOut(HeaderMargin, HeaderMargin, "n=" + std::to_string(Dimension));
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
    TCanvas& canvas = Picture.Canvas();
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Brush.Color = clWhite;
    canvas.Font.Color = clBlack;

    const std::size_t count = Figure.Count();
    for (std::size_t i = 0; i < count; ++i) {
        const TPoint from = PlotPosition(Figure.Angle(i), RX, RY);
        for (const std::int32_t k : Figure.Edges(i)) {
            // A step that fails is undone, so an entry never names a missing vertex; a list
            // read still refuses one rather than reading past the end.
            if (k < 0 || static_cast<std::size_t>(k) >= count)
                throw EListError();
            const TPoint to = PlotPosition(Figure.Angle(static_cast<std::size_t>(k)), RX, RY);
            canvas.Line(from.X, from.Y, to.X, to.Y);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const TPoint p = PlotPosition(Figure.Angle(i), RX, RY);
        canvas.Ellipse(p.X - DotRadius, p.Y - DotRadius, p.X + DotRadius, p.Y + DotRadius);
    }
    if (!ShowLabelsFlag)
        return;
    canvas.Font.Name = "Small Fonts";
    canvas.Font.Size = 5;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string label = Figure.Label(i);
        const int w = canvas.TextWidth(label);
        const int h = canvas.TextHeight(label);
        TPoint anchor = PlotPosition(Figure.Angle(i), RX + LabelGap, RY + LabelGap);
        // The anchor is the cell's corner that faces the centre, so labels extend outwards.
        if (anchor.X < CX)
            anchor.X -= w;
        if (anchor.Y < CY)
            anchor.Y -= h;
        canvas.TextOut(anchor.X, anchor.Y, label);
    }
}

TPoint TZarel::PlotPosition(double angle, double sx, double sy) const
{
    const long double t = TwoPi - static_cast<long double>(angle);
    // nearbyintl rounds halves to the even neighbour in the default rounding mode.
    const long double dx = std::nearbyint(std::cos(t) * static_cast<long double>(sx));
    const long double dy = std::nearbyint(std::sin(t) * static_cast<long double>(sy));
    return {CX + static_cast<std::int32_t>(dx), CY + static_cast<std::int32_t>(dy)};
}

void TZarel::SavePicture() const
{
    SaveBitmapToFile(Picture, PictureFileName());
}

std::string TZarel::PictureFileName() const
{
    return ::PictureFileName(Dimension, Step);
}
