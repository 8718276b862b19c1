#pragma once
// The model's picture as a vector drawing (SVG or PDF): the same layers, layout and drawing
// rules as the raster picture, but with the vertices, circles and label anchors at their exact
// real positions on the ellipse instead of rounded to pixels, lines and circles as paths and
// the header and labels as text.
//
// Pixel conventions carried over: a raster circle box (x - 2, y - 2, x + 2, y + 2) is a disc of
// radius 2 round the corner point (x, y); a text cell's top-left corner is its anchor point; the
// one-pixel axis on row y runs along y + 0.5, the middle of that row.

#include "TVectorCanvas.h"

class TByteSink;
class TZarel;

// Draws the picture the model holds now. Raises EListError for an edge entry that names no
// vertex, as the raster drawing does.
void DrawVectorPicture(const TZarel& model, TVectorCanvas& canvas);

enum class TVectorFormat { Svg, Pdf };

// Loads now libdeflate, the PDF's compressor, which the encoder would load when it first compresses:
// loading takes a file descriptor for a moment, which a caller about to hold its last ones has it
// take first. Raises EEncodeError when it cannot be loaded.
void LoadPdfCompressor();

// The vector file of the picture into the sink. Raises EOutOfMemory when the drawing's memory
// cannot be had, and what the canvas and the sink raise.
void EncodeVectorPicture(const TZarel& model, TVectorFormat format, TByteSink& out);
