#pragma once
// The program's icon, drawn by the program itself: the four-dimensional hypercube with white
// vertex dots and black edges on a clear ground, 32 x 32 pixels.

#include "platform/graphics/TBitmap.h"

// The colour that marks the icon's clear ground: the drawing itself has only black and white.
inline constexpr TColor ZarelIconClear = 0xFF00FF;

TBitmap DrawZarelIcon();
