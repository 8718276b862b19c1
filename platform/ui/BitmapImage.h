#pragma once
// Turning TBitmap pixels and colours (0x00RRGGBB) into their Qt forms.

#include "platform/graphics/TColor.h"

#include <QColor>
#include <QImage>

class TBitmap;

// An opaque copy of the bitmap's pixels.
QImage BitmapToImage(const TBitmap& bitmap);
// A copy in which the pixels of the clear colour are transparent and all others opaque.
QImage BitmapToImage(const TBitmap& bitmap, TColor clear);

QColor ToQColor(TColor colour);
TColor FromQColor(const QColor& colour);
