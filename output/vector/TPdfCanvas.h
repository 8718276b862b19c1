#pragma once
// The vector drawing surface as a PDF document of one page, written as it is drawn: a unit is
// 0.75 pt (96 units to the inch). The page's content goes out in compressed pieces while it is
// drawn, the fonts after it, each cut down to the glyphs the texts show and embedded, the texts
// staying text.
//
// Coordinates are rounded as Cairo, which wrote these files before, rounded them: each point to
// 1/256 pt, texts starting on that grid too; circles are two cubic curves, and text widths are
// thousandths of the em, cut toward zero. So readers draw the page as they drew Cairo's, to the pixel.
//
// Every call writes through a buffer to the sink, whose failure travels out of whichever call
// meets it.

#include "TVectorCanvas.h"
#include "TDeflater.h"
#include "TPdfDocument.h"
#include "TPdfFont.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TByteSink;

class TPdfCanvas : public TVectorCanvas {
public:
    TPdfCanvas(double width, double height, TByteSink& out);
    ~TPdfCanvas() override;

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
    // A point on the grid, in 1/256 pt from the page's top-left corner, y downwards.
    struct TGridPoint {
        std::int64_t X = 0;
        std::int64_t Y = 0;
        friend bool operator==(const TGridPoint&, const TGridPoint&) = default;
    };
    enum class TJoin { Miter, Round };

    // Points (already in the page's units) and picture units on the page's grid.
    static std::int64_t GridOfPoints(double points);
    static std::int64_t Grid(double units);
    static TGridPoint Grid(TRealPoint point);
    void Number(double value);
    void GridNumber(std::int64_t steps);
    void Point(TGridPoint point);
    void Colour(TColor colour, const char* grey, const char* rgb);
    void SetFill(TColor colour);
    void SetStroke(TColor colour);
    void SetJoin(TJoin join);
    void SetDashed(bool dashed);
    void PathPoint(TGridPoint point, std::string_view operation);
    void Stroke();
    void EndOperation();
    void WriteContentPiece();
    TPdfFont& PdfFont(const TVectorFont& font);

    double PageWidth;
    double PageHeight;
    TPdfDocument Document;
    TDeflater Deflater;
    std::string Content; // the page's content not yet written
    std::vector<int> ContentObjects;
    std::vector<std::unique_ptr<TPdfFont>> Fonts; // one a file, in the order the page first uses them
    const TPdfFont* FontInUse = nullptr;
    std::vector<TVectorGlyph> Glyphs;
    // The graphics state as the content has set it; the fill and stroke start black.
    TColor Fill = clBlack;
    TColor StrokeColour = clBlack;
    TJoin Join = TJoin::Miter;
    bool Dashed = false;
    bool PathOpen = false; // a path has begun that no stroke has ended yet
};
