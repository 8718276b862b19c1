/*
 * Makes a PDF surface and releases it as a bare pointer.
 */
#include "PdfModule.h"

#include "output/vector/PdfCanvasMaker.h"

extern "C" TVectorCanvas* ZarelMakePdfCanvas(double width, double height, TByteSink& out)
{
    return MakePdfCanvas(width, height, out).release();
}
