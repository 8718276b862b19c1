#pragma once
// The picture drawn the plain way, loop by loop as the drawing rules state it: every position
// worked out where it is used, every edge entry a line, every vertex a circle and a label. The
// model's own drawing must give the same pixels. It keeps its own copy of the picture's sizes,
// fonts and label rule on purpose, so that a change to the model's is seen as a difference; only
// the pixel of an angle comes from the model (TZarel::PlotPosition), whose rule the plot
// evaluator's tests check on their own. With the edges coloured by direction, each edge's
// direction is read off its ends' labels here, and the colour of a direction is the model's.

#include <cstddef>

class TBitmap;
class TZarel;

// Redraws the model's figure, dimension, step name, flags and geometry into the bitmap, which
// must have the model's picture size.
void ReferenceRedraw(TBitmap& bitmap, const TZarel& model);
// The same with the vertices from firstFolded on drawn on the vertex and label ellipses scaled
// vertically by fold, as the in-between pictures of a Reflect show the new half.
void ReferenceRedraw(TBitmap& bitmap, const TZarel& model, std::size_t firstFolded, double fold);
