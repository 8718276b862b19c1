#pragma once
// The picture drawn the plain way, loop by loop as the drawing rules state it: every position
// worked out where it is used, every edge entry a line, every vertex a circle and a label. The
// model's own drawing must give the same pixels.

class TBitmap;
class TZarel;

// Redraws the model's figure, dimension, step name, flags and geometry into the bitmap, which
// must have the model's picture size.
void ReferenceRedraw(TBitmap& bitmap, const TZarel& model);
