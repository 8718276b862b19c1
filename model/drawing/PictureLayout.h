#pragma once
// Where things go in a picture and how big they are: the facts that the raster drawing and the
// vector pictures share, so that both follow one layout. Lengths are in picture pixels.

#include "platform/graphics/TColor.h"
#include "TEllipse.h"

#include <cstdint>
#include <string>

// The ground's colour, under everything else.
inline constexpr TColor PaperColor = clWhite;

// The vertex ellipse leaves this fraction of each half of the picture free: a semi-axis is
// c - c / EllipseMarginDivisor for a centre coordinate c.
inline constexpr int EllipseMarginDivisor = 5;
// Half the size of a vertex circle and of the centre dot.
inline constexpr int DotRadius = 2;
// Free pixels between the picture's edges and the header texts.
inline constexpr int HeaderMargin = 4;
// Labels sit this many pixels outside the vertex ellipse.
inline constexpr double LabelGap = 3;

// The ellipse the label anchors lie on, for the given vertex ellipse.
constexpr TEllipse LabelEllipse(const TEllipse& vertices)
{
    return {vertices.CenterX, vertices.CenterY, vertices.SemiAxisX + LabelGap, vertices.SemiAxisY + LabelGap};
}

inline constexpr const char* HeaderFontName = "MS Sans Serif";
inline constexpr int HeaderFontSize = 10; // points
inline constexpr const char* LabelFontName = "Small Fonts";
inline constexpr int LabelFontSize = 5;   // points

// The header's left text: "n=" and the dimension.
inline std::string HeaderText(std::int32_t n)
{
    return "n=" + std::to_string(n);
}

// The top-left corner of a label's text cell of width w and height h from its anchor: the anchor
// is the cell's corner that faces the centre, so every label extends away from it.
template <typename TCoordinate>
struct TCellCorner {
    TCoordinate X;
    TCoordinate Y;
};

template <typename TCoordinate>
constexpr TCellCorner<TCoordinate> LabelCellCorner(TCoordinate anchorX, TCoordinate anchorY, TCoordinate centerX,
                                                   TCoordinate centerY, TCoordinate w, TCoordinate h)
{
    return {anchorX < centerX ? anchorX - w : anchorX, anchorY < centerY ? anchorY - h : anchorY};
}
