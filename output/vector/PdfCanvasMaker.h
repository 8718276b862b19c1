#pragma once
// The PDF drawing surface, made where the vector picture needs one. This library's maker makes a
// TPdfCanvas; a program that links a maker of its own instead (zarel-render's drawing module,
// which loads the PDF writer as a module of its own) takes no PDF library until a PDF is written.

#include <memory>

class TByteSink;
class TVectorCanvas;

// Raises what the surface raises when it cannot start a document of that size.
std::unique_ptr<TVectorCanvas> MakePdfCanvas(double width, double height, TByteSink& out);
