#include "TPdfCanvas.h"

#include "platform/graphics/TCanvas.h"

#include <array>
#include <cassert>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <numbers>
#include <span>

namespace {

// A unit is a picture pixel at the standard resolution.
constexpr double Scale = PointsPerInch / StandardPixelsPerInch;
constexpr double ColourScale = 255.0;
// Points are rounded to 1/256 pt, as Cairo's fixed-point paths have them.
constexpr double GridSteps = 256;
// Numbers other than grid points are written to six decimals, grid points to three.
constexpr int NumberDecimals = 6;
// The page's content is compressed and written in pieces of about this size: large enough to
// compress well, small enough to hold.
constexpr std::size_t ContentPieceSize = 1 << 20;
// The content is most of the file and written while the figure is drawn: the fastest level
// compresses it 4.5 to 1, level 6 only 5 to 1 at five times the time.
constexpr int ContentLevel = 1;
// The fonts are written once and small beside the page; past this level they shrink by a few
// bytes for a millisecond.
constexpr int FontFileLevel = 6;

// A half circle as one cubic curve, from angle A to B, as Cairo draws it: the offsets of its
// points from the centre for a radius of 1 are found once.
struct THalfCircle {
    double CosA, SinA, CosB, SinB;
};
constexpr double HalfTurn = std::numbers::pi;
// The control points' distance along the tangent, for a radius of 1: 4/3 tan(angle / 4).
const double CurveHandle = 4.0 / 3.0 * std::tan(HalfTurn / 4.0);
const std::array<THalfCircle, 2> HalfCircles{{
    {std::cos(0.0), std::sin(0.0), std::cos(HalfTurn), std::sin(HalfTurn)},
    {std::cos(HalfTurn), std::sin(HalfTurn), std::cos(2 * HalfTurn), std::sin(2 * HalfTurn)},
}};

// The time of writing as PDF writes dates, in UTC.
std::string CreationDate()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc {};
    gmtime_r(&now, &utc);
    std::array<char, 32> text {};
    const std::size_t length = std::strftime(text.data(), text.size(), "D:%Y%m%d%H%M%SZ", &utc);
    return std::string(text.data(), length);
}

} // namespace

TPdfCanvas::TPdfCanvas(double width, double height, TByteSink& out)
    : PageWidth(width * Scale), PageHeight(height * Scale), Document(out), Deflater(ContentLevel)
{
    Content.reserve(ContentPieceSize + ContentPieceSize / 8);
    // The picture's y axis runs downwards, the page's upwards.
    Content += "1 0 0 -1 0 ";
    Number(PageHeight);
    Content += " cm\n";
    Number(VectorLineWidth * Scale);
    Content += " w\n";
}

TPdfCanvas::~TPdfCanvas() = default;

std::int64_t TPdfCanvas::GridOfPoints(double points)
{
    // Halves go to the even neighbour, as Cairo's conversion has them.
    return static_cast<std::int64_t>(std::nearbyint(points * GridSteps));
}

std::int64_t TPdfCanvas::Grid(double units)
{
    return GridOfPoints(units * Scale);
}

TPdfCanvas::TGridPoint TPdfCanvas::Grid(TRealPoint point)
{
    return {Grid(point.X), Grid(point.Y)};
}

void TPdfCanvas::Number(double value)
{
    assert(std::isfinite(value));
    std::array<char, 48> text;
    char* end = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, NumberDecimals).ptr;
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    std::string_view number(text.data(), static_cast<std::size_t>(end - text.data()));
    Content += number == "-0" ? "0" : number;
}

// Steps of 1/256 pt as a number of points to three decimals, halves of the last one going to the
// even neighbour, as Cairo writes them.
void TPdfCanvas::GridNumber(std::int64_t steps)
{
    constexpr std::uint64_t ThousandthsPerStep = 125, StepsPerEight = 32; // 1000 / 256 = 125 / 32
    const std::uint64_t magnitude = steps < 0 ? 0 - static_cast<std::uint64_t>(steps) : static_cast<std::uint64_t>(steps);
    std::uint64_t thousandths = magnitude * ThousandthsPerStep / StepsPerEight;
    const std::uint64_t rest = magnitude * ThousandthsPerStep % StepsPerEight;
    if (rest > StepsPerEight / 2 || (rest == StepsPerEight / 2 && thousandths % 2 == 1))
        ++thousandths;
    std::array<char, 32> text;
    char* at = text.data();
    if (steps < 0 && thousandths != 0)
        *at++ = '-';
    at = std::to_chars(at, text.data() + text.size(), thousandths / 1000).ptr;
    if (std::uint64_t fraction = thousandths % 1000; fraction != 0) {
        *at++ = '.';
        for (std::uint64_t digit = 100; fraction != 0; digit /= 10) {
            *at++ = static_cast<char>('0' + fraction / digit);
            fraction %= digit;
        }
    }
    Content.append(text.data(), at);
}

void TPdfCanvas::Point(TGridPoint point)
{
    GridNumber(point.X);
    Content += ' ';
    GridNumber(point.Y);
}

// A colour operator: the grey one for a grey, which reads the same and is shorter.
void TPdfCanvas::Colour(TColor colour, const char* grey, const char* rgb)
{
    if (RedOf(colour) == GreenOf(colour) && GreenOf(colour) == BlueOf(colour)) {
        Number(RedOf(colour) / ColourScale);
        Content += grey;
        return;
    }
    for (const int channel : {RedOf(colour), GreenOf(colour), BlueOf(colour)}) {
        Number(channel / ColourScale);
        Content += ' ';
    }
    Content += rgb;
}

void TPdfCanvas::SetFill(TColor colour)
{
    if (colour == Fill)
        return;
    Fill = colour;
    Colour(colour, " g\n", "rg\n");
}

void TPdfCanvas::SetStroke(TColor colour)
{
    if (colour == StrokeColour)
        return;
    StrokeColour = colour;
    Colour(colour, " G\n", "RG\n");
}

void TPdfCanvas::SetJoin(TJoin join)
{
    if (join == Join)
        return;
    Join = join;
    Content += join == TJoin::Round ? "1 j\n" : "0 j\n";
}

void TPdfCanvas::SetDashed(bool dashed)
{
    if (dashed == Dashed)
        return;
    Dashed = dashed;
    if (!dashed) {
        Content += "[] 0 d\n";
        return;
    }
    Content += '[';
    Number(VectorDotLength * Scale);
    Content += ' ';
    Number(VectorDotLength * Scale);
    Content += "] 0 d\n";
}

// A trail may run through every edge of the figure: the content is cut between two operations of
// its path (readers join the pieces before they read them), never inside one.
void TPdfCanvas::PathPoint(TGridPoint point, std::string_view operation)
{
    Point(point);
    Content += operation;
    PathOpen = true;
    EndOperation();
}

// A stroke with no path would be an error to readers.
void TPdfCanvas::Stroke()
{
    if (PathOpen)
        Content += "S\n";
    PathOpen = false;
}

void TPdfCanvas::EndOperation()
{
    if (Content.size() >= ContentPieceSize)
        WriteContentPiece();
}

void TPdfCanvas::WriteContentPiece()
{
    if (Content.empty())
        return;
    const int object = Document.NewObject();
    Document.StreamObject(object, "/Filter /FlateDecode",
                          Deflater.Compress(std::span(reinterpret_cast<const std::uint8_t*>(Content.data()), Content.size())));
    ContentObjects.push_back(object);
    Content.clear();
}

void TPdfCanvas::FillRectangle(double x, double y, double width, double height, TColor colour)
{
    SetFill(colour);
    // The corner and the sides on the grid each, as Cairo's rectangle is a point and steps from it.
    Point(Grid(TRealPoint{x, y}));
    Content += ' ';
    Point(Grid(TRealPoint{width, height}));
    Content += " re f\n";
    EndOperation();
}

void TPdfCanvas::DottedLine(TRealPoint from, TRealPoint to, TColor colour, TColor gapColour)
{
    // The gap colour under the whole line, the dots on top: square-cut dashes one unit long.
    SetJoin(TJoin::Miter);
    for (const bool dots : {false, true}) {
        SetDashed(dots);
        SetStroke(dots ? colour : gapColour);
        MoveTo(from);
        LineTo(to);
        Stroke();
    }
    SetDashed(false);
    EndOperation();
}

void TPdfCanvas::BeginLines(TColor colour)
{
    SetStroke(colour);
    SetJoin(TJoin::Round);
}

void TPdfCanvas::MoveTo(TRealPoint point)
{
    PathPoint(Grid(point), " m\n");
}

void TPdfCanvas::LineTo(TRealPoint point)
{
    assert(PathOpen);
    PathPoint(Grid(point), " l\n");
}

void TPdfCanvas::StrokeLines()
{
    Stroke();
    EndOperation();
}

void TPdfCanvas::Circle(TRealPoint centre, double radius, TColor fill, TColor outline)
{
    // One path half a unit inside the edge, filled and then stroked: the stroke, centred on the
    // path, reaches the disc's edge and covers the fill's rim, and the file holds the path once.
    SetFill(fill);
    SetStroke(outline);
    SetJoin(TJoin::Miter);
    const double xc = centre.X * Scale, yc = centre.Y * Scale;
    const double r = (radius - VectorLineWidth / 2) * Scale;
    const auto gridPoint = [](double x, double y) { return TGridPoint{GridOfPoints(x), GridOfPoints(y)}; };
    Point(gridPoint(xc + r * HalfCircles[0].CosA, yc + r * HalfCircles[0].SinA));
    Content += " m\n";
    const double h = CurveHandle;
    for (const THalfCircle& half : HalfCircles) {
        const double rCosA = r * half.CosA, rSinA = r * half.SinA, rCosB = r * half.CosB, rSinB = r * half.SinB;
        Point(gridPoint(xc + rCosA - h * rSinA, yc + rSinA + h * rCosA));
        Content += ' ';
        Point(gridPoint(xc + rCosB + h * rSinB, yc + rSinB - h * rCosB));
        Content += ' ';
        Point(gridPoint(xc + rCosB, yc + rSinB));
        Content += " c\n";
    }
    Content += "B\n";
    EndOperation();
}

TPdfFont& TPdfCanvas::PdfFont(const TVectorFont& font)
{
    // Sizes of one file share its glyphs: the page sizes each text itself.
    for (const std::unique_ptr<TPdfFont>& known : Fonts)
        if (known->Source().File() == font.File())
            return *known;
    Fonts.push_back(std::make_unique<TPdfFont>(font, "F" + std::to_string(Fonts.size() + 1)));
    return *Fonts.back();
}

void TPdfCanvas::TextOut(double x, double y, const std::string& text, TColor textColour, TColor cellColour)
{
    if (text.empty())
        return;
    Font().Glyphs(text, Glyphs);
    double width = 0;
    for (const TVectorGlyph& glyph : Glyphs)
        width += glyph.Advance;
    FillRectangle(x, y, width, TextHeight(), cellColour);
    SetFill(textColour);
    TPdfFont& font = PdfFont(Font());
    // The text's origin on the grid, as Cairo's current point is.
    const double size = Font().PixelHeight() * Scale;
    Content += "BT\n";
    Number(size);
    Content += " 0 0 ";
    Number(-size);
    Content += ' ';
    Number(static_cast<double>(Grid(x)) / GridSteps);
    Content += ' ';
    Number(static_cast<double>(Grid(y + Font().Ascent())) / GridSteps);
    Content += " Tm\n";
    if (FontInUse != &font) {
        FontInUse = &font;
        Content += "/" + font.Name() + " 1 Tf\n";
    }
    font.Show(Glyphs, Content);
    Content += "Tj\nET\n";
    EndOperation();
}

void TPdfCanvas::Finish()
{
    WriteContentPiece();
    std::vector<int> fontObjects;
    if (!Fonts.empty()) {
        TDeflater fontDeflater(FontFileLevel);
        for (const std::unique_ptr<TPdfFont>& font : Fonts)
            fontObjects.push_back(font->Write(Document, fontDeflater));
    }
    const int pages = Document.NewObject();
    const int page = Document.NewObject();
    Document.BeginObject(page);
    TTextSink& text = Document.Text;
    text << "<< /Type /Page /Parent " << pages << " 0 R /MediaBox [ 0 0 ";
    // The content is all written: its buffer formats the page's size.
    Content.clear();
    Number(PageWidth);
    Content += ' ';
    Number(PageHeight);
    text << Content << " ] /Contents [";
    for (const int object : ContentObjects)
        text << " " << object << " 0 R";
    text << " ] /Resources << /Font <<";
    for (std::size_t k = 0; k < Fonts.size(); ++k)
        text << " /" << Fonts[k]->Name() << " " << fontObjects[k] << " 0 R";
    text << " >> >> >>";
    Document.EndObject();
    Document.BeginObject(pages);
    text << "<< /Type /Pages /Kids [ " << page << " 0 R ] /Count 1 >>";
    Document.EndObject();
    const int catalog = Document.NewObject();
    Document.BeginObject(catalog);
    text << "<< /Type /Catalog /Pages " << pages << " 0 R >>";
    Document.EndObject();
    const int info = Document.NewObject();
    Document.BeginObject(info);
    text << "<< /Producer (Zarel) /CreationDate (" << CreationDate() << ") >>";
    Document.EndObject();
    Document.Finish(catalog, info);
}
