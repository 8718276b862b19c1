#pragma once
// Where a vertex's label goes: its anchor is the vertex's angle on the label ellipse, and the
// anchor is the corner of the label's text cell that faces the centre, so labels extend outwards.

#include "PictureStyle.h"
#include "TEllipse.h"
#include "platform/graphics/TPoint.h"

// The ellipse the label anchors lie on, for the given vertex ellipse.
constexpr TEllipse LabelEllipse(const TEllipse& vertices)
{
    return {vertices.CenterX, vertices.CenterY, vertices.SemiAxisX + PictureStyle::LabelGap,
            vertices.SemiAxisY + PictureStyle::LabelGap};
}

// The top-left corner of a width x height text cell anchored at the point.
constexpr TPoint LabelCellOrigin(TPoint anchor, const TEllipse& ellipse, int width, int height)
{
    if (anchor.X < ellipse.CenterX)
        anchor.X -= width;
    if (anchor.Y < ellipse.CenterY)
        anchor.Y -= height;
    return anchor;
}
