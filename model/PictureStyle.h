#pragma once
// The fixed look of the picture: sizes in pixels and the fonts of its texts. Every part of the
// drawing that needs one of these takes it from here.

namespace PictureStyle {

// The vertex ellipse leaves this fraction of each half of the picture free: a semi-axis is
// c - c / EllipseMarginDivisor for a centre coordinate c.
inline constexpr int EllipseMarginDivisor = 5;
// Half the size of a vertex circle and of the centre dot.
inline constexpr int DotRadius = 2;
// Labels sit this many pixels outside the vertex ellipse.
inline constexpr double LabelGap = 3;
// Free pixels between the picture's edges and the header texts.
inline constexpr int HeaderMargin = 4;

struct TTextFont {
    const char* Name;
    int Size; // points
};

inline constexpr TTextFont HeaderFont{"MS Sans Serif", 10};
inline constexpr TTextFont LabelFont{"Small Fonts", 5};

} // namespace PictureStyle
