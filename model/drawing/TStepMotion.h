#pragma once
// How the figure moves from the picture before a construction step to the picture after it, for
// the in-between frames of an animation. Read from the figure after the step and the step's kind,
// for every step has an exact inverse and needs no copy of the figure before it:
//  - a vertex that was there slides along the ellipse from its old angle to its new one (Scale:
//    from twice its angle now);
//  - the new vertices unfold like a page turning on the mirror axis (Reflect): each keeps its
//    column and its own angle 2pi - a, on the ellipse scaled vertically by 2t - 1, so that it
//    goes from over the vertex it mirrors (angle a) through the axis to its own place;
//  - a new edge entry grows from its vertex towards the one it names (Connect: the last entry of
//    every first-half list);
//  - a step that moves nothing (Complete changes labels only) has no in-between frames.

#include "model/ConstructionCycle.h"
#include "model/construction/TFigure.h"
#include "TGraphPainter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TStepMotion {
public:
    // The step just done, with the figure as it is after it.
    TStepMotion(const TFigure& after, TStep step);

    // Whether the step moved anything.
    bool Moves() const;
    // The memory At takes for the figure after the step, for asking before a motion is played.
    std::size_t BytesToHold() const;
    // The motion a fraction t (0 to 1) of the way, for drawing the figure after the step. It
    // refers to the figure and to this object's storage until the next call.
    TGraphPainter::TMotion At(const TFigure& after, double t);

private:
    TStep Step;
    std::size_t Count;                  // vertices after the step
    std::vector<double> Angles;          // Scale: the angles of the last motion asked for
    std::vector<std::uint32_t> Entries;  // Connect: the settled entries of each vertex
};
