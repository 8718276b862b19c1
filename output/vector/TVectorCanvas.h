#pragma once
// A drawing surface for vector pictures, in real picture coordinates (TRealPoint): one unit is
// one pixel of the raster picture, and the page is width x height units. TSvgCanvas writes SVG,
// TPdfCanvas PDF, each as it is drawn; a picture is drawn once against this interface.
// Text is measured here, in the same way for every kind (TVectorFont).
//
// A drawing call may raise the sink's failure as soon as it happens; Finish ends the document
// and raises whatever is left to raise.

#include "platform/graphics/TColor.h"
#include "platform/graphics/TPoint.h"
#include "TVectorFont.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

// Lines are one unit wide, and dotted lines have dots and gaps one unit long: a raster pixel.
inline constexpr double VectorLineWidth = 1;
inline constexpr double VectorDotLength = 1;

class TVectorCanvas {
public:
    TVectorCanvas() = default;
    virtual ~TVectorCanvas();
    TVectorCanvas(const TVectorCanvas&) = delete;
    TVectorCanvas& operator=(const TVectorCanvas&) = delete;

    virtual void FillRectangle(double x, double y, double width, double height, TColor colour) = 0;
    // A line one unit wide with square-cut ends, in dots one unit long from the start, with gaps
    // of one unit in the gap colour.
    virtual void DottedLine(TRealPoint from, TRealPoint to, TColor colour, TColor gapColour) = 0;
    // Polylines of one colour, one unit wide: BeginLines, then MoveTo and LineTo for each, then
    // StrokeLines. Many lines make a small file that way. Corners are round, reaching half a unit
    // past the point; ends are square-cut at the points.
    virtual void BeginLines(TColor colour) = 0;
    virtual void MoveTo(TRealPoint point) = 0;
    virtual void LineTo(TRealPoint point) = 0;
    virtual void StrokeLines() = 0;
    // A disc of that radius in the fill colour, with an outline one unit wide just inside its edge.
    virtual void Circle(TRealPoint centre, double radius, TColor fill, TColor outline) = 0;

    // The font for the text calls that follow: a family and the height of its characters (the
    // em) in units. Raises EFontError when no font at all can be loaded.
    void SetFont(const std::string& family, int pixelHeight);
    // The sum of the characters' advances, unhinted and without kerning.
    double TextWidth(const std::string& text) const { return Font().TextWidth(text); }
    // The height of the font's text cell: ascent plus descent.
    double TextHeight() const { return Font().Ascent() + Font().Descent(); }
    // Fills the text cell (TextWidth by TextHeight, top-left corner at x, y) in the cell colour,
    // then draws the characters in the text colour on the baseline. Empty text draws nothing.
    virtual void TextOut(double x, double y, const std::string& text, TColor textColour, TColor cellColour) = 0;

    // Ends the document and hands its last bytes to the sink. Raises the sink's own failure,
    // EOutOfMemory when memory ran out, EEncodeError with the reason for any other failure.
    virtual void Finish() = 0;

protected:
    // The font SetFont chose; one must have been.
    const TVectorFont& Font() const;

private:
    std::map<std::pair<std::string, int>, std::unique_ptr<TVectorFont>> Fonts;
    const TVectorFont* Current = nullptr;
};
