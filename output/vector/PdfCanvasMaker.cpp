/*
 * Hands out the PDF canvas as a TVectorCanvas, owned by the caller.
 */
#include "PdfCanvasMaker.h"

#include "TPdfCanvas.h"

std::unique_ptr<TVectorCanvas> MakePdfCanvas(double width, double height, TByteSink& out)
{
    return std::make_unique<TPdfCanvas>(width, height, out);
}
