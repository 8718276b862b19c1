#include "TSvgCanvas.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Coordinates are written in thousandths of a unit: far below what a reader can show, and short.
constexpr int NumberDecimals = 3;
constexpr double NumberScale = [] {
    double scale = 1;
    for (int d = 0; d < NumberDecimals; ++d)
        scale *= 10;
    return scale;
}();
// A path element holds at most about this many points, the rest going on in the next one:
// readers such as libxml2 refuse an attribute of more than 10,000,000 characters.
constexpr std::size_t MaxPathPoints = 4096;
constexpr char HexDigits[] = "0123456789abcdef";
// What stands for a character that XML cannot hold (a control character).
constexpr std::string_view Replacement = "&#xfffd;";

// Whitespace that a reader would drop or merge unless told to keep it.
bool NeedsPreservedSpace(std::string_view text)
{
    if (text.empty())
        return false;
    if (text.front() == ' ' || text.back() == ' ' || text.find_first_of("\t\n\r") != std::string_view::npos)
        return true;
    return text.find("  ") != std::string_view::npos;
}

// The text as a CSS string in single quotes.
std::string CssString(std::string_view text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

} // namespace

TSvgCanvas::TSvgCanvas(double width, double height, TByteSink& out) : Text(out)
{
    Text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    Number(width);
    Text << "px\" height=\"";
    Number(height);
    Text << "px\" viewBox=\"0 0 ";
    Number(width);
    Text << " ";
    Number(height);
    Text << "\">\n";
}

void TSvgCanvas::Number(double value)
{
    assert(std::isfinite(value));
    const std::int64_t scaled = std::llround(value * NumberScale);
    std::uint64_t magnitude = scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::array<char, 24> digits {};
    std::size_t at = digits.size();
    // The fraction's digits, last first, with its trailing zeros left out.
    bool fraction = false;
    for (int d = 0; d < NumberDecimals; ++d, magnitude /= 10) {
        const char digit = static_cast<char>('0' + magnitude % 10);
        if (fraction || digit != '0') {
            digits[--at] = digit;
            fraction = true;
        }
    }
    if (fraction)
        digits[--at] = '.';
    do {
        digits[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (scaled < 0)
        digits[--at] = '-';
    Text << std::string_view(digits.data() + at, digits.size() - at);
}

void TSvgCanvas::Point(TRealPoint point)
{
    Number(point.X);
    Text << " ";
    Number(point.Y);
}

// One attribute of the element being written, with a space before it.
void TSvgCanvas::Attribute(std::string_view name, double value)
{
    Text << " " << name << "=\"";
    Number(value);
    Text << "\"";
}

void TSvgCanvas::ColourAttribute(std::string_view name, TColor colour)
{
    Text << " " << name << "=\"";
    Colour(colour);
    Text << "\"";
}

void TSvgCanvas::Colour(TColor colour)
{
    const std::array<char, 7> hex{'#',
                                  HexDigits[RedOf(colour) >> 4], HexDigits[RedOf(colour) & 15],
                                  HexDigits[GreenOf(colour) >> 4], HexDigits[GreenOf(colour) & 15],
                                  HexDigits[BlueOf(colour) >> 4], HexDigits[BlueOf(colour) & 15]};
    Text << std::string_view(hex.data(), hex.size());
}

void TSvgCanvas::Escaped(std::string_view text, bool inAttribute)
{
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::string_view entity;
        if (c == '&')
            entity = "&amp;";
        else if (c == '<')
            entity = "&lt;";
        else if (c == '>')
            entity = "&gt;";
        else if (c == '"' && inAttribute)
            entity = "&quot;";
        else if (c < ' ' && c != '\t' && c != '\n' && c != '\r')
            entity = Replacement;
        else
            continue;
        Text << text.substr(plain, i - plain) << entity;
        plain = i + 1;
    }
    Text << text.substr(plain);
}

// The family the font file names, then the generic family of its kind, for readers without it.
void TSvgCanvas::FontFamily(const TFontFamily& family)
{
    if (!family.Name.empty()) {
        Escaped(CssString(family.Name), true);
        Text << ", ";
    }
    Text << (family.FixedPitch ? "monospace" : "sans-serif");
}

// Shapes that follow go into a group of that style: the open group goes on, or is closed and
// another one opened.
void TSvgCanvas::Enter(const TGroup& group)
{
    if (group == Open)
        return;
    if (Open.Kind != TGroupKind::None)
        Text << "</g>\n";
    Open = group;
    if (Open.Kind != TGroupKind::None)
        OpenGroup();
}

void TSvgCanvas::OpenGroup()
{
    switch (Open.Kind) {
    case TGroupKind::None: return;
    case TGroupKind::Lines:
        Text << "<g fill=\"none\"";
        ColourAttribute("stroke", Open.First);
        Attribute("stroke-width", VectorLineWidth);
        Text << " stroke-linejoin=\"round\">\n";
        return;
    case TGroupKind::Discs:
        Text << "<g";
        ColourAttribute("fill", Open.First);
        ColourAttribute("stroke", Open.Second);
        Attribute("stroke-width", VectorLineWidth);
        Text << ">\n";
        return;
    case TGroupKind::Text:
        Text << "<g font-family=\"";
        FontFamily(Open.Font->Family());
        Text << "\" font-size=\"" << Open.Font->PixelHeight() << "px\"";
        ColourAttribute("fill", Open.First);
        Text << ">\n";
        return;
    }
}

void TSvgCanvas::Rectangle(double x, double y, double width, double height, TColor colour)
{
    Text << "<rect";
    Attribute("x", x);
    Attribute("y", y);
    Attribute("width", width);
    Attribute("height", height);
    ColourAttribute("fill", colour);
    Text << "/>";
}

void TSvgCanvas::FillRectangle(double x, double y, double width, double height, TColor colour)
{
    Enter({});
    Rectangle(x, y, width, height, colour);
    Text << "\n";
}

void TSvgCanvas::DottedLine(TRealPoint from, TRealPoint to, TColor colour, TColor gapColour)
{
    Enter({});
    // The gap colour under the whole line, the dots on top: square-cut dashes one unit long.
    for (const bool dots : {false, true}) {
        Text << "<path d=\"M";
        Point(from);
        Text << " ";
        Point(to);
        Text << "\" fill=\"none\"";
        ColourAttribute("stroke", dots ? colour : gapColour);
        Attribute("stroke-width", VectorLineWidth);
        if (dots) {
            Text << " stroke-dasharray=\"";
            Number(VectorDotLength);
            Text << " ";
            Number(VectorDotLength);
            Text << "\"";
        }
        Text << "/>\n";
    }
}

void TSvgCanvas::BeginLines(TColor colour)
{
    Enter({TGroupKind::Lines, colour});
    HasLast = HasBeforeLast = false;
}

void TSvgCanvas::OpenPath()
{
    Text << "<path d=\"";
    PathOpen = true;
    PathPoints = 0;
}

void TSvgCanvas::ClosePath()
{
    if (!PathOpen)
        return;
    Text << "\"/>\n";
    PathOpen = false;
}

void TSvgCanvas::MoveTo(TRealPoint point)
{
    assert(Open.Kind == TGroupKind::Lines);
    if (PathOpen && PathPoints >= MaxPathPoints)
        ClosePath();
    if (!PathOpen)
        OpenPath();
    Text << "M";
    Point(point);
    ++PathPoints;
    Last = point;
    HasLast = true;
    HasBeforeLast = false;
}

// Points after a moveto are implicit linetos. A polyline that goes on in the next path element
// starts there with its last segment once more, so that the corner at its end stays round.
void TSvgCanvas::LineTo(TRealPoint point)
{
    assert(Open.Kind == TGroupKind::Lines && HasLast);
    if (PathPoints >= MaxPathPoints) {
        ClosePath();
        OpenPath();
        Text << "M";
        if (HasBeforeLast) {
            Point(BeforeLast);
            Text << " ";
        }
        Point(Last);
        PathPoints += HasBeforeLast ? 2 : 1;
    }
    Text << " ";
    Point(point);
    ++PathPoints;
    BeforeLast = Last;
    HasBeforeLast = true;
    Last = point;
}

void TSvgCanvas::StrokeLines()
{
    ClosePath();
    HasLast = HasBeforeLast = false;
}

void TSvgCanvas::Circle(TRealPoint centre, double radius, TColor fill, TColor outline)
{
    Enter({TGroupKind::Discs, fill, outline});
    // The outline, centred on the circle, reaches the disc's edge and covers the fill's rim.
    Text << "<circle";
    Attribute("cx", centre.X);
    Attribute("cy", centre.Y);
    Attribute("r", radius - VectorLineWidth / 2);
    Text << "/>\n";
}

void TSvgCanvas::TextOut(double x, double y, const std::string& text, TColor textColour, TColor cellColour)
{
    if (text.empty())
        return;
    Enter({TGroupKind::Text, textColour, clBlack, &Font()});
    const double width = TextWidth(text);
    Rectangle(x, y, width, TextHeight(), cellColour);
    Text << "<text";
    Attribute("x", x);
    Attribute("y", y + Font().Ascent());
    // A reader whose font differs still fits the text to its cell.
    Attribute("textLength", width);
    if (NeedsPreservedSpace(text))
        Text << " xml:space=\"preserve\"";
    Text << ">";
    Escaped(text, false);
    Text << "</text>\n";
}

void TSvgCanvas::Finish()
{
    Enter({});
    Text << "</svg>\n";
    Text.Flush();
}
