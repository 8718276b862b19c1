#pragma once
// The pixel of an angle on an ellipse round a centre, exactly as the extended-precision rule
// gives it, but evaluated in double precision wherever that provably gives the same pixel.
//
// The rule: t = 2pi - a in 80-bit extended precision (2pi rounded to a 64-bit significand);
// x = cx + the nearest integer to cos(t) * sx, y = cy + the nearest integer to sin(t) * sy,
// halves going to the even neighbour.

#include "model/construction/TwoPi.h"
#include "platform/graphics/TPoint.h"
#include "TEllipse.h"

#include <cstdint>

// The rule itself, every operation in extended precision: the one definition of a pixel.
TPoint ReferencePlotPosition(double angle, const TEllipse& ellipse);
// The same point without the rounding to whole pixels, for the vector pictures.
TRealPoint ExactPlotPosition(double angle, const TEllipse& ellipse);

class TPlotEvaluator {
public:
    explicit TPlotEvaluator(const TEllipse& ellipse);

    struct TResult {
        TPoint Point;
        // Both coordinates were decided in double precision with room to spare, and the angle
        // lies strictly inside quarter turn Quarter. Both coordinates are monotonic within a
        // quarter turn, so any angle between two certified angles of the same quarter whose
        // points are equal has that point as well.
        bool Certified = false;
        std::int64_t Quarter = 0;
    };

    TResult Evaluate(double angle) const;
    // The same, given cos and sin of the angle in double precision (one sincos serves several
    // ellipses).
    TResult Evaluate(double angle, double cosAngle, double sinAngle) const;
    TPoint Position(double angle) const { return Evaluate(angle).Point; }

private:
    TEllipse Ellipse;
    double MarginX; // how far from a half a double product must lie to decide its rounding
    double MarginY;
};
