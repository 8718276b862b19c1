// The PDF library (Cairo), loaded when the window saves its first PDF instead of when the program
// starts: with the libraries it brings it took over a millisecond of the start, and nothing
// before a PDF needs it. Every Cairo function the PDF canvas calls is defined here under its own name, so
// the linker takes these and the program does not ask for the library; each forwards to the
// library's own function, all of which are found together on the first call.

#include "platform/system/Errors.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <dlfcn.h>

#include <string>

namespace {

constexpr const char* CairoLibrary = "libcairo.so.2";

#define ZAREL_CAIRO_FUNCTIONS(F)                                                                                      \
    F(cairo_arc) F(cairo_create) F(cairo_destroy) F(cairo_fill) F(cairo_fill_preserve) F(cairo_font_face_destroy)      \
    F(cairo_font_options_create) F(cairo_font_options_destroy) F(cairo_font_options_set_hint_metrics)                  \
    F(cairo_font_options_set_hint_style) F(cairo_ft_font_face_create_for_pattern) F(cairo_line_to) F(cairo_move_to)    \
    F(cairo_new_path) F(cairo_new_sub_path) F(cairo_pdf_surface_create_for_stream) F(cairo_rectangle) F(cairo_set_dash) \
    F(cairo_set_font_face) F(cairo_set_font_options) F(cairo_set_font_size) F(cairo_set_line_cap)                      \
    F(cairo_set_line_join) F(cairo_set_line_width) F(cairo_set_source_rgb) F(cairo_show_text) F(cairo_status)         \
    F(cairo_status_to_string) F(cairo_stroke) F(cairo_stroke_preserve) F(cairo_surface_destroy)                        \
    F(cairo_surface_finish) F(cairo_surface_status)

// The library's functions, each under the name it has there.
struct TCairo {
#define ZAREL_CAIRO_POINTER(name) decltype(&::name) name = nullptr;
    ZAREL_CAIRO_FUNCTIONS(ZAREL_CAIRO_POINTER)
#undef ZAREL_CAIRO_POINTER
};

[[noreturn]] void FailToLoad(const std::string& reason)
{
    throw EEncodeError("The PDF picture could not be started: " + reason);
}

// Kept loaded to the end: the functions are used until the program exits.
TCairo LoadCairo()
{
    void* library = dlopen(CairoLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        FailToLoad(dlerror());
    TCairo cairo;
#define ZAREL_CAIRO_FIND(name)                                                                                        \
    cairo.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                          \
    if (!cairo.name)                                                                                                  \
        FailToLoad(std::string(CairoLibrary) + " has no " #name);
    ZAREL_CAIRO_FUNCTIONS(ZAREL_CAIRO_FIND)
#undef ZAREL_CAIRO_FIND
    return cairo;
}

// The first call loads the library; a load that failed is tried again on the next PDF.
const TCairo& Cairo()
{
    static const TCairo cairo = LoadCairo();
    return cairo;
}

} // namespace

extern "C" {

void cairo_arc(cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2)
{
    Cairo().cairo_arc(cr, xc, yc, radius, angle1, angle2);
}
cairo_t* cairo_create(cairo_surface_t* target) { return Cairo().cairo_create(target); }
void cairo_destroy(cairo_t* cr) { Cairo().cairo_destroy(cr); }
void cairo_fill(cairo_t* cr) { Cairo().cairo_fill(cr); }
void cairo_fill_preserve(cairo_t* cr) { Cairo().cairo_fill_preserve(cr); }
void cairo_font_face_destroy(cairo_font_face_t* face) { Cairo().cairo_font_face_destroy(face); }
cairo_font_options_t* cairo_font_options_create() { return Cairo().cairo_font_options_create(); }
void cairo_font_options_destroy(cairo_font_options_t* options) { Cairo().cairo_font_options_destroy(options); }
void cairo_font_options_set_hint_metrics(cairo_font_options_t* options, cairo_hint_metrics_t hint)
{
    Cairo().cairo_font_options_set_hint_metrics(options, hint);
}
void cairo_font_options_set_hint_style(cairo_font_options_t* options, cairo_hint_style_t hint)
{
    Cairo().cairo_font_options_set_hint_style(options, hint);
}
cairo_font_face_t* cairo_ft_font_face_create_for_pattern(FcPattern* pattern)
{
    return Cairo().cairo_ft_font_face_create_for_pattern(pattern);
}
void cairo_line_to(cairo_t* cr, double x, double y) { Cairo().cairo_line_to(cr, x, y); }
void cairo_move_to(cairo_t* cr, double x, double y) { Cairo().cairo_move_to(cr, x, y); }
void cairo_new_path(cairo_t* cr) { Cairo().cairo_new_path(cr); }
void cairo_new_sub_path(cairo_t* cr) { Cairo().cairo_new_sub_path(cr); }
cairo_surface_t* cairo_pdf_surface_create_for_stream(cairo_write_func_t write, void* closure, double width,
                                                     double height)
{
    return Cairo().cairo_pdf_surface_create_for_stream(write, closure, width, height);
}
void cairo_rectangle(cairo_t* cr, double x, double y, double width, double height)
{
    Cairo().cairo_rectangle(cr, x, y, width, height);
}
void cairo_set_dash(cairo_t* cr, const double* dashes, int count, double offset)
{
    Cairo().cairo_set_dash(cr, dashes, count, offset);
}
void cairo_set_font_face(cairo_t* cr, cairo_font_face_t* face) { Cairo().cairo_set_font_face(cr, face); }
void cairo_set_font_options(cairo_t* cr, const cairo_font_options_t* options)
{
    Cairo().cairo_set_font_options(cr, options);
}
void cairo_set_font_size(cairo_t* cr, double size) { Cairo().cairo_set_font_size(cr, size); }
void cairo_set_line_cap(cairo_t* cr, cairo_line_cap_t cap) { Cairo().cairo_set_line_cap(cr, cap); }
void cairo_set_line_join(cairo_t* cr, cairo_line_join_t join) { Cairo().cairo_set_line_join(cr, join); }
void cairo_set_line_width(cairo_t* cr, double width) { Cairo().cairo_set_line_width(cr, width); }
void cairo_set_source_rgb(cairo_t* cr, double red, double green, double blue)
{
    Cairo().cairo_set_source_rgb(cr, red, green, blue);
}
void cairo_show_text(cairo_t* cr, const char* utf8) { Cairo().cairo_show_text(cr, utf8); }
cairo_status_t cairo_status(cairo_t* cr) { return Cairo().cairo_status(cr); }
const char* cairo_status_to_string(cairo_status_t status) { return Cairo().cairo_status_to_string(status); }
void cairo_stroke(cairo_t* cr) { Cairo().cairo_stroke(cr); }
void cairo_stroke_preserve(cairo_t* cr) { Cairo().cairo_stroke_preserve(cr); }
void cairo_surface_destroy(cairo_surface_t* surface) { Cairo().cairo_surface_destroy(surface); }
void cairo_surface_finish(cairo_surface_t* surface) { Cairo().cairo_surface_finish(surface); }
cairo_status_t cairo_surface_status(cairo_surface_t* surface) { return Cairo().cairo_surface_status(surface); }

} // extern "C"
