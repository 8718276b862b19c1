#pragma once
// The hypercube picture model: the figure and its construction state, and the drawing of the
// figure into the picture bitmap. What leaves the program as a file is output's business.

#include "ConstructionCycle.h"
#include "model/construction/TFigure.h"
#include "model/drawing/TEllipse.h"
#include "model/drawing/TGraphPainter.h"
#include "platform/graphics/TColor.h"
#include "platform/graphics/TPoint.h"

#include <cstdint>
#include <string>

class TBitmap;

class TZarel {
public:
    // The bitmap is borrowed and must already have the picture's size: the geometry is worked
    // out from it and the first picture drawn at once.
    explicit TZarel(TBitmap& bitmap);

    // Construction steps. Each redraws; a step that fails changes nothing.
    void Scale();
    void Reflect();
    void Connect();
    void Complete();
    // Takes back the last step and redraws: the figure, N, the step name and the picture are
    // then exactly what the steps before it gave. Does nothing where no step is left to take back.
    void Back();
    bool CanGoBack() const { return Figure.StepsDone() > 0; }

    // Display switches: each stores one flag and does not redraw.
    void SetConstructionOn() { ShowConstructionFlag = true; }
    void SetConstructionOff() { ShowConstructionFlag = false; }
    void SetLabelsOn() { ShowLabelsFlag = true; }
    void SetLabelsOff() { ShowLabelsFlag = false; }
    void SetEdgeColoursOn() { ShowEdgeColoursFlag = true; }
    void SetEdgeColoursOff() { ShowEdgeColoursFlag = false; }

    // Drawing.
    void Resize(std::int32_t width, std::int32_t height);
    void CalcGeometry();
    void Redraw();
    void ClearPicture();
    void DrawHeader();
    void DrawConstruction();
    void DrawGraph();
    // Redraw with the figure in motion between two steps' pictures: the same layers and rules,
    // the graph layer drawn as the motion says.
    void RedrawMoving(const TGraphPainter::TMotion& motion);
    // The pixel of an angle on the ellipse with semi-axes sx, sy round the centre.
    TPoint PlotPosition(double angle, double sx, double sy) const;

    // Read access for the window's tests, the renderer and the benchmarks.
    bool ShowConstruction() const { return ShowConstructionFlag; }
    bool ShowLabels() const { return ShowLabelsFlag; }
    // Whether every edge is drawn in the colour of its direction (EdgeColours.h) instead of black.
    bool ShowEdgeColours() const { return ShowEdgeColoursFlag; }
    TShownLayers ShownLayers() const { return {ShowConstructionFlag, ShowLabelsFlag, ShowEdgeColoursFlag}; }
    const TFigure& Vertices() const { return Figure; }
    std::int32_t N() const { return Dimension; }
    // The last step performed; Complete before the first.
    TStep LastStep() const { return Step; }
    // The last step's name as the header shows it.
    std::string StepName() const { return std::string(::StepName(Step)); }
    std::int32_t CenterX() const { return CX; }
    std::int32_t CenterY() const { return CY; }
    double RadiusX() const { return RX; }
    double RadiusY() const { return RY; }
    // The ellipse the vertices lie on.
    TEllipse VertexEllipse() const { return {CX, CY, RX, RY}; }
    const TBitmap& Bitmap() const { return Picture; }
    TBitmap& Bitmap() { return Picture; }
    // The colour the last header was written in: the surface's initial text colour in the first
    // picture, black from then on.
    TColor HeaderColor() const { return HeaderTextColor; }

private:
    bool ShowConstructionFlag = true;
    bool ShowLabelsFlag = true;
    bool ShowEdgeColoursFlag = false;
    TFigure Figure;
    std::int32_t Dimension = 0;
    TBitmap& Picture;
    std::int32_t CX = 0;
    std::int32_t CY = 0;
    double RX = 0;
    double RY = 0;
    TStep Step = TStep::Complete;
    TColor HeaderTextColor = clBlack;
    TGraphPainter Painter;

    void RedrawWith(const TGraphPainter::TMotion* motion);
    // The layers under the graph, drawn for the painter in its turn: ClearPicture, DrawHeader
    // and DrawConstruction.
    class TBackdropDrawer;

    // Raises EOutOfMemory, before anything changes, when a step that grows the figure by
    // figureBytes and then redraws it at vertexCount vertices cannot get that memory.
    void RequireStepMemory(std::size_t figureBytes, std::size_t vertexCount);
};
