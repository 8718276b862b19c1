#include "TVectorCanvas.h"

#include "Errors.h"
#include "Font/TFontEngine.h"
#include "TByteSink.h"
#include "TCanvas.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <numbers>
#include <exception>
#include <span>

namespace {

// A unit is a picture pixel at the standard resolution.
constexpr double PointsPerUnit = PointsPerInch / StandardPixelsPerInch;
constexpr double LineWidth = 1;
constexpr double DotLength = 1;
constexpr double ColourScale = 255.0;

const char* KindName(TVectorCanvas::TKind kind)
{
    return kind == TVectorCanvas::TKind::Svg ? "SVG" : "PDF";
}

} // namespace

// What Cairo's write callback shares with the canvas. Cairo is C: a failure of the sink is kept
// here and raised by Finish, and Cairo only hears that the write failed.
struct TVectorCanvas::TOutput {
    TByteSink& Sink;
    std::exception_ptr Failure;

    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length)
    {
        auto* output = static_cast<TOutput*>(closure);
        if (output->Failure)
            return CAIRO_STATUS_WRITE_ERROR;
        try {
            output->Sink.Write(std::span<const std::uint8_t>(data, length));
            return CAIRO_STATUS_SUCCESS;
        } catch (...) {
            output->Failure = std::current_exception();
            return CAIRO_STATUS_WRITE_ERROR;
        }
    }
};

TVectorCanvas::TVectorCanvas(TKind kind, double width, double height, TByteSink& out)
    : Output(std::make_unique<TOutput>(TOutput{out, nullptr})), Kind(kind)
{
    if (kind == TKind::Svg) {
        Surface = cairo_svg_surface_create_for_stream(TOutput::Write, Output.get(), width, height);
        cairo_svg_surface_set_document_unit(Surface, CAIRO_SVG_UNIT_PX);
    } else {
        Surface = cairo_pdf_surface_create_for_stream(TOutput::Write, Output.get(), width * PointsPerUnit,
                                                      height * PointsPerUnit);
    }
    Context = cairo_create(Surface);
    // Coordinates are scaled here rather than by Cairo's transformation, with which Cairo writes
    // every stroke of a PDF with a transformation of its own, at twice the cost.
    Scale = kind == TKind::Pdf ? PointsPerUnit : 1;
    cairo_set_line_width(Context, LineWidth * Scale);
    cairo_set_line_cap(Context, CAIRO_LINE_CAP_BUTT);
    // Glyphs as the font draws them: no hinting, whose grid is the raster's and not the page's.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(Context, options);
    cairo_font_options_destroy(options);
    if (cairo_status(Context) != CAIRO_STATUS_SUCCESS) {
        const std::string reason = cairo_status_to_string(cairo_status(Context));
        cairo_destroy(Context);
        cairo_surface_destroy(Surface);
        throw EEncodeError(std::string("The ") + KindName(kind) + " picture could not be started: " + reason);
    }
}

TVectorCanvas::~TVectorCanvas()
{
    cairo_destroy(Context);
    cairo_surface_destroy(Surface);
    for (const auto& [key, face] : Faces)
        cairo_font_face_destroy(face);
}

void TVectorCanvas::SetColour(TColor colour)
{
    cairo_set_source_rgb(Context, RedOf(colour) / ColourScale, GreenOf(colour) / ColourScale,
                         BlueOf(colour) / ColourScale);
}

void TVectorCanvas::FillRectangle(double x, double y, double width, double height, TColor colour)
{
    SetColour(colour);
    cairo_rectangle(Context, x * Scale, y * Scale, width * Scale, height * Scale);
    cairo_fill(Context);
}

void TVectorCanvas::DottedLine(TRealPoint from, TRealPoint to, TColor colour, TColor gapColour)
{
    MoveTo(from);
    LineTo(to);
    SetColour(gapColour);
    cairo_stroke_preserve(Context);
    const double dash[] = {DotLength * Scale, DotLength * Scale};
    cairo_set_dash(Context, dash, 2, 0);
    SetColour(colour);
    cairo_stroke(Context);
    cairo_set_dash(Context, nullptr, 0, 0);
}

void TVectorCanvas::MoveTo(TRealPoint point)
{
    cairo_move_to(Context, point.X * Scale, point.Y * Scale);
}

void TVectorCanvas::LineTo(TRealPoint point)
{
    cairo_line_to(Context, point.X * Scale, point.Y * Scale);
}

void TVectorCanvas::StrokeLines(TColor colour)
{
    SetColour(colour);
    cairo_set_line_join(Context, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(Context);
    cairo_set_line_join(Context, CAIRO_LINE_JOIN_MITER);
}

void TVectorCanvas::Circle(TRealPoint centre, double radius, TColor fill, TColor outline)
{
    // One path half a unit inside the edge, filled and then stroked: the stroke, centred on the
    // path, reaches the disc's edge and covers the fill's rim, and the file holds the path once.
    cairo_new_sub_path(Context);
    cairo_arc(Context, centre.X * Scale, centre.Y * Scale, (radius - LineWidth / 2) * Scale, 0, 2 * std::numbers::pi);
    SetColour(fill);
    cairo_fill_preserve(Context);
    SetColour(outline);
    cairo_stroke(Context);
}

cairo_font_face_t* TVectorCanvas::Face(const std::string& family, int pixelHeight)
{
    const auto key = std::make_pair(family, pixelHeight);
    if (const auto found = Faces.find(key); found != Faces.end())
        return found->second;
    // The very file the raster picture's text comes from, stand-ins and fallbacks included.
    const TFontFile& file = TFontEngine::Shared().Face(family, pixelHeight).File();
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        throw EOutOfMemory();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.Path.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, file.Index);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    Faces.emplace(key, face);
    return face;
}

void TVectorCanvas::SetFont(const std::string& family, int pixelHeight)
{
    cairo_set_font_face(Context, Face(family, pixelHeight));
    cairo_set_font_size(Context, pixelHeight * Scale);
    cairo_font_extents_t extents {};
    cairo_font_extents(Context, &extents);
    Ascent = extents.ascent / Scale;
    Descent = extents.descent / Scale;
}

double TVectorCanvas::TextWidth(const std::string& text)
{
    cairo_text_extents_t extents {};
    cairo_text_extents(Context, text.c_str(), &extents);
    return extents.x_advance / Scale;
}

double TVectorCanvas::TextHeight()
{
    return Ascent + Descent;
}

void TVectorCanvas::TextOut(double x, double y, const std::string& text, TColor textColour, TColor cellColour)
{
    if (text.empty())
        return;
    FillRectangle(x, y, TextWidth(text), TextHeight(), cellColour);
    SetColour(textColour);
    cairo_move_to(Context, x * Scale, (y + Ascent) * Scale);
    cairo_show_text(Context, text.c_str());
    cairo_new_path(Context);
}

void TVectorCanvas::Finish()
{
    cairo_status_t status = cairo_status(Context);
    cairo_surface_finish(Surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(Surface);
    if (Output->Failure)
        std::rethrow_exception(Output->Failure);
    if (status == CAIRO_STATUS_NO_MEMORY)
        throw EOutOfMemory();
    if (status != CAIRO_STATUS_SUCCESS)
        throw EEncodeError(std::string("The ") + KindName(Kind) + " picture could not be made: "
                           + cairo_status_to_string(status));
}
