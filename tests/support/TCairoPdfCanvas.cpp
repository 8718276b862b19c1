#include "TCairoPdfCanvas.h"

#include "platform/files/TByteSink.h"
#include "platform/graphics/TCanvas.h"
#include "platform/system/Errors.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <exception>
#include <numbers>
#include <span>

namespace {

// A unit is a picture pixel at the standard resolution.
constexpr double Scale = PointsPerInch / StandardPixelsPerInch;
constexpr double ColourScale = 255.0;

// The face for one font file and index, which Cairo loads through FreeType.
cairo_font_face_t* FaceOfFile(const TFontFile& file)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        throw EOutOfMemory();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.Path.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, file.Index);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    return face;
}

} // namespace

// What Cairo's write callback shares with the canvas. Cairo is C: a failure of the sink is kept
// here and raised by Finish, and Cairo only hears that the write failed.
struct TCairoPdfCanvas::TOutput {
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

TCairoPdfCanvas::TCairoPdfCanvas(double width, double height, TByteSink& out)
    : Output(std::make_unique<TOutput>(TOutput{out, nullptr}))
{
    Surface = cairo_pdf_surface_create_for_stream(TOutput::Write, Output.get(), width * Scale, height * Scale);
    Context = cairo_create(Surface);
    // Coordinates are scaled here rather than by Cairo's transformation, with which Cairo writes
    // every stroke with a transformation of its own, at twice the cost.
    cairo_set_line_width(Context, VectorLineWidth * Scale);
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
        throw EEncodeError("The PDF picture could not be started: " + reason);
    }
}

TCairoPdfCanvas::~TCairoPdfCanvas()
{
    cairo_destroy(Context);
    cairo_surface_destroy(Surface);
    for (const auto& [font, face] : Faces)
        cairo_font_face_destroy(face);
}

cairo_font_face_t* TCairoPdfCanvas::CairoFace(const TVectorFont& font)
{
    cairo_font_face_t*& face = Faces[&font];
    if (face == nullptr) {
        // Cairo opens the file when it first draws with the face, and would report a failure to
        // open it as a lack of memory.
        RequireFileDescriptor();
        face = FaceOfFile(font.File());
    }
    return face;
}

void TCairoPdfCanvas::SetColour(TColor colour)
{
    cairo_set_source_rgb(Context, RedOf(colour) / ColourScale, GreenOf(colour) / ColourScale,
                         BlueOf(colour) / ColourScale);
}

void TCairoPdfCanvas::FillRectangle(double x, double y, double width, double height, TColor colour)
{
    SetColour(colour);
    cairo_rectangle(Context, x * Scale, y * Scale, width * Scale, height * Scale);
    cairo_fill(Context);
}

void TCairoPdfCanvas::DottedLine(TRealPoint from, TRealPoint to, TColor colour, TColor gapColour)
{
    MoveTo(from);
    LineTo(to);
    SetColour(gapColour);
    cairo_stroke_preserve(Context);
    const double dash[] = {VectorDotLength * Scale, VectorDotLength * Scale};
    cairo_set_dash(Context, dash, 2, 0);
    SetColour(colour);
    cairo_stroke(Context);
    cairo_set_dash(Context, nullptr, 0, 0);
}

void TCairoPdfCanvas::BeginLines(TColor colour)
{
    LineColour = colour;
}

void TCairoPdfCanvas::MoveTo(TRealPoint point)
{
    cairo_move_to(Context, point.X * Scale, point.Y * Scale);
}

void TCairoPdfCanvas::LineTo(TRealPoint point)
{
    cairo_line_to(Context, point.X * Scale, point.Y * Scale);
}

void TCairoPdfCanvas::StrokeLines()
{
    SetColour(LineColour);
    cairo_set_line_join(Context, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(Context);
    cairo_set_line_join(Context, CAIRO_LINE_JOIN_MITER);
}

void TCairoPdfCanvas::Circle(TRealPoint centre, double radius, TColor fill, TColor outline)
{
    // One path half a unit inside the edge, filled and then stroked: the stroke, centred on the
    // path, reaches the disc's edge and covers the fill's rim, and the file holds the path once.
    cairo_new_sub_path(Context);
    cairo_arc(Context, centre.X * Scale, centre.Y * Scale, (radius - VectorLineWidth / 2) * Scale, 0, 2 * std::numbers::pi);
    SetColour(fill);
    cairo_fill_preserve(Context);
    SetColour(outline);
    cairo_stroke(Context);
}

void TCairoPdfCanvas::TextOut(double x, double y, const std::string& text, TColor textColour, TColor cellColour)
{
    if (text.empty())
        return;
    FillRectangle(x, y, TextWidth(text), TextHeight(), cellColour);
    if (FontInUse != &Font()) {
        FontInUse = &Font();
        cairo_set_font_face(Context, CairoFace(Font()));
        cairo_set_font_size(Context, Font().PixelHeight() * Scale);
    }
    SetColour(textColour);
    cairo_move_to(Context, x * Scale, (y + Font().Ascent()) * Scale);
    cairo_show_text(Context, text.c_str());
    cairo_new_path(Context);
}

void TCairoPdfCanvas::Finish()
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
        throw EEncodeError(std::string("The PDF picture could not be made: ") + cairo_status_to_string(status));
}
