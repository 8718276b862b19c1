#pragma once
// The vector drawing surface as an SVG document, written as it is drawn: a unit is one CSS px,
// the page has a viewBox of the picture's size. Shapes of one style go into one group that
// carries the style, so that each shape is written with its geometry alone; coordinates have at
// most three decimals. Texts are <text> elements naming the family of the font file they were
// measured with, then a generic family, at the em height in px, each pinned to its measured
// width.
//
// Every call writes through a buffer to the sink, whose failure travels out of whichever call
// meets it.

#include "platform/files/TTextSink.h"
#include "TVectorCanvas.h"

#include <cstddef>
#include <string_view>

class TSvgCanvas : public TVectorCanvas {
public:
    TSvgCanvas(double width, double height, TByteSink& out);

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
    // The style that the open <g> element gives the shapes in it.
    enum class TGroupKind { None, Lines, Discs, Text };
    struct TGroup {
        TGroupKind Kind = TGroupKind::None;
        TColor First = clBlack;  // the stroke of lines, the fill of discs and text
        TColor Second = clBlack; // the outline of discs
        const TVectorFont* Font = nullptr;
        friend bool operator==(const TGroup&, const TGroup&) = default;
    };

    void Enter(const TGroup& group);
    void OpenGroup();
    void OpenPath();
    void ClosePath();
    void Number(double value);
    void Point(TRealPoint point);
    void Colour(TColor colour);
    void Attribute(std::string_view name, double value);
    void ColourAttribute(std::string_view name, TColor colour);
    void Rectangle(double x, double y, double width, double height, TColor colour);
    void Escaped(std::string_view text, bool inAttribute);
    void FontFamily(const TFontFamily& family);

    TTextSink Text;
    TGroup Open;
    // The path element being written, and the last two points of its current polyline.
    bool PathOpen = false;
    std::size_t PathPoints = 0;
    bool HasLast = false;
    bool HasBeforeLast = false;
    TRealPoint Last;
    TRealPoint BeforeLast;
};
