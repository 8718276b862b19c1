#pragma once
// The vector drawing surface as a PDF document through Cairo, which wrote Zarel's PDF files before
// Zarel wrote them itself: the tests hold those files' pages to this one's pixels. A unit is
// 0.75 pt (96 units to the inch). Texts stay text, in the font file they are measured with, embedded.
//
// Cairo keeps its first failure and ignores everything after it, so the drawing calls report
// nothing; Finish raises what went wrong, if anything did.

#include "output/vector/TVectorCanvas.h"

#include <map>
#include <memory>

class TByteSink;

struct _cairo;
struct _cairo_font_face;
struct _cairo_surface;

class TCairoPdfCanvas : public TVectorCanvas {
public:
    // Raises EEncodeError when Cairo cannot start a document of that size.
    TCairoPdfCanvas(double width, double height, TByteSink& out);
    ~TCairoPdfCanvas() override;

    void FillRectangle(double x, double y, double width, double height, TColor colour) override;
    void DottedLine(TRealPoint from, TRealPoint to, TColor colour, TColor gapColour) override;
    void BeginLines(TColor colour) override;
    void MoveTo(TRealPoint point) override;
    void LineTo(TRealPoint point) override;
    void StrokeLines() override;
    void Circle(TRealPoint centre, double radius, TColor fill, TColor outline) override;
    void TextOut(double x, double y, const std::string& text, TColor textColour, TColor cellColour) override;
    void Finish() override;

private:
    void SetColour(TColor colour);
    // Cairo's face for the font's file, made on first use.
    _cairo_font_face* CairoFace(const TVectorFont& font);

    struct TOutput;
    std::unique_ptr<TOutput> Output;
    _cairo_surface* Surface = nullptr;
    _cairo* Context = nullptr;
    TColor LineColour = clBlack;
    std::map<const TVectorFont*, _cairo_font_face*> Faces;
    const TVectorFont* FontInUse = nullptr; // the one Cairo draws with now
};
