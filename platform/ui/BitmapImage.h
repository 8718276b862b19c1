#pragma once
// Turning a TBitmap (0x00RRGGBB pixels) into a Qt image.

#include <QImage>

class TBitmap;

// An opaque copy of the bitmap's pixels.
QImage BitmapToImage(const TBitmap& bitmap);
