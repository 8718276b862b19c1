#pragma once
// How the figure moves from the picture before a construction step to the picture after it, for
// the in-between frames of an animation. Noted from the figure before the step, read from the
// figure after it:
//  - a vertex that was there slides along the ellipse from its old angle to its new one (Scale);
//  - the new vertices unfold like a page turning on the mirror axis (Reflect): each keeps its
//    column and its own angle 2pi - a, on the ellipse scaled vertically by 2t - 1, so that it
//    goes from over the vertex it mirrors (angle a) through the axis to its own place;
//  - a new edge entry grows from its vertex towards the one it names (Connect);
//  - a step that moves nothing (Complete changes labels only) has no in-between frames.

#include "model/construction/TFigure.h"
#include "TGraphPainter.h"

#include <cstdint>
#include <vector>

class TStepMotion {
public:
    // The figure just before the step.
    explicit TStepMotion(const TFigure& before);

    // Whether the step that led to the figure after it moved anything.
    bool Moves(const TFigure& after) const;
    // The motion a fraction t (0 to 1) of the way, for drawing the figure after the step. It
    // refers to this object's storage until the next call.
    TGraphPainter::TMotion At(const TFigure& after, double t);

private:
    std::vector<double> Start;           // each vertex's angle before the step
    std::vector<std::uint32_t> Settled;  // each vertex's entries before the step
    std::vector<double> Angles;          // the angles of the last motion asked for
    std::vector<std::uint32_t> Entries;  // the settled entries of the last motion asked for
};
