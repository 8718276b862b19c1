#include "TVectorFont.h"

#include "platform/graphics/Font/TFontEngine.h"
#include "platform/system/Errors.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <string>

namespace {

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

TVectorFont::TVectorFont(const std::string& family, int pixelHeight) : EmHeight(pixelHeight)
{
    const TFontFile& file = TFontEngine::Shared().Face(family, pixelHeight).File();
    // Reading the family and Cairo's loading of the face each open the file for a moment; Cairo
    // would report a failure to open it as a lack of memory.
    RequireFileDescriptor();
    FileFamily = FamilyOfFontFile(file).value_or(TFontFamily{});
    CairoFace = FaceOfFile(file);
    cairo_matrix_t size;
    cairo_matrix_init_scale(&size, pixelHeight, pixelHeight);
    cairo_matrix_t page;
    cairo_matrix_init_identity(&page);
    // Glyphs as the font draws them: no hinting, whose grid is the raster's and not the page's.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    Scaled = cairo_scaled_font_create(CairoFace, &size, &page, options);
    cairo_font_options_destroy(options);
    const cairo_status_t status = cairo_scaled_font_status(Scaled);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(Scaled);
        cairo_font_face_destroy(CairoFace);
        if (status == CAIRO_STATUS_NO_MEMORY)
            throw EOutOfMemory();
        throw EFontError("Cannot load font file " + file.Path);
    }
    cairo_font_extents_t extents {};
    cairo_scaled_font_extents(Scaled, &extents);
    AscentUnits = extents.ascent;
    DescentUnits = extents.descent;
}

TVectorFont::~TVectorFont()
{
    cairo_scaled_font_destroy(Scaled);
    cairo_font_face_destroy(CairoFace);
}

double TVectorFont::TextWidth(const std::string& text) const
{
    cairo_text_extents_t extents {};
    cairo_scaled_font_text_extents(Scaled, text.c_str(), &extents);
    // Cairo keeps a failure in the font and measures nothing after it: it is raised at once.
    if (const cairo_status_t status = cairo_scaled_font_status(Scaled); status != CAIRO_STATUS_SUCCESS) {
        if (status == CAIRO_STATUS_NO_MEMORY)
            throw EOutOfMemory();
        throw EEncodeError(std::string("The text could not be measured: ") + cairo_status_to_string(status));
    }
    return extents.x_advance;
}
