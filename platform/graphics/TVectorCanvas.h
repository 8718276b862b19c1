#pragma once
// A drawing surface for vector pictures, SVG or PDF through Cairo, in real picture coordinates
// (TRealPoint): one unit is one pixel of the raster picture, one CSS px in SVG and 0.75 pt in
// PDF (96 units to the inch). The page is width x height units. Text is drawn in the font file
// the raster surface's font engine resolves for the family, and in PDF stays text.
//
// Cairo keeps its first failure and ignores everything after it, so the drawing calls report
// nothing; Finish ends the document and raises what went wrong, if anything did.

#include "TColor.h"
#include "TPoint.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

class TByteSink;

struct _cairo;
struct _cairo_surface;
struct _cairo_font_face;

class TVectorCanvas {
public:
    enum class TKind { Svg, Pdf };

    // Raises EEncodeError when Cairo cannot start a document of that size.
    TVectorCanvas(TKind kind, double width, double height, TByteSink& out);
    ~TVectorCanvas();
    TVectorCanvas(const TVectorCanvas&) = delete;
    TVectorCanvas& operator=(const TVectorCanvas&) = delete;

    void FillRectangle(double x, double y, double width, double height, TColor colour);
    // A line one unit wide with square-cut ends, in dots one unit long from the start, with gaps
    // of one unit in the gap colour.
    void DottedLine(TRealPoint from, TRealPoint to, TColor colour, TColor gapColour);
    // Polylines gathered into one path, then drawn one unit wide in one stroke: many lines of one
    // colour make a small file that way. Corners are round, reaching half a unit past the point.
    void MoveTo(TRealPoint point);
    void LineTo(TRealPoint point);
    void StrokeLines(TColor colour);
    // A disc of that radius in the fill colour, with an outline one unit wide just inside its edge.
    void Circle(TRealPoint centre, double radius, TColor fill, TColor outline);

    // The font for the text calls that follow: a family and the height of its characters (the
    // em) in units. Raises EFontError when no font at all can be loaded.
    void SetFont(const std::string& family, int pixelHeight);
    // The sum of the characters' advances, unhinted and without kerning.
    double TextWidth(const std::string& text);
    // The height of the font's text cell: ascent plus descent.
    double TextHeight();
    // Fills the text cell (TextWidth by TextHeight, top-left corner at x, y) in the cell colour,
    // then draws the characters in the text colour on the baseline. Empty text draws nothing.
    void TextOut(double x, double y, const std::string& text, TColor textColour, TColor cellColour);

    // Ends the document and hands its last bytes to the sink. Raises the sink's own failure,
    // EOutOfMemory when Cairo ran out of memory, EEncodeError with Cairo's reason otherwise.
    void Finish();

private:
    void SetColour(TColor colour);
    _cairo_font_face* Face(const std::string& family, int pixelHeight);

    struct TOutput;
    std::unique_ptr<TOutput> Output;
    TKind Kind;
    double Scale = 1; // page units per picture unit
    _cairo_surface* Surface = nullptr;
    _cairo* Context = nullptr;
    std::map<std::pair<std::string, int>, _cairo_font_face*> Faces;
    double Ascent = 0;
    double Descent = 0;
};
