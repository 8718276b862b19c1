#pragma once
// The PDF writer as a module of zarel-render's own, with the PDF library it links: the drawing
// module's PDF surfaces come from there (PdfModule.cpp is the drawing module's MakePdfCanvas), so
// that a run writing no PDF never loads it.

#include "output/vector/TVectorCanvas.h"

class TByteSink;

// The module's entry: a new PDF surface, which the caller owns; raises what the surface raises.
extern "C" TVectorCanvas* ZarelMakePdfCanvas(double width, double height, TByteSink& out);

// The PDF module's file, beside the drawing module, and the entry's name and type.
inline constexpr const char* PdfModuleFile = "zarel-render-pdf.so";
inline constexpr const char* PdfCanvasEntryName = "ZarelMakePdfCanvas";
using TPdfCanvasEntry = TVectorCanvas*(double width, double height, TByteSink& out);
