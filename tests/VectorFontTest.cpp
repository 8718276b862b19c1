#include "output/vector/TVectorFont.h"
#include "platform/system/Errors.h"

#include <gtest/gtest.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Cairo's own layout of the same file at the same em, unhinted: what the vector pictures were
// measured by while Cairo measured them, and what a PDF still draws its text by.
class TCairoFont {
public:
    TCairoFont(const TFontFile& file, int pixelHeight)
    {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.Path.c_str()));
        FcPatternAddInteger(pattern, FC_INDEX, file.Index);
        Face = cairo_ft_font_face_create_for_pattern(pattern);
        FcPatternDestroy(pattern);
        cairo_matrix_t size;
        cairo_matrix_init_scale(&size, pixelHeight, pixelHeight);
        cairo_matrix_t page;
        cairo_matrix_init_identity(&page);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        Scaled = cairo_scaled_font_create(Face, &size, &page, options);
        cairo_font_options_destroy(options);
        cairo_scaled_font_extents(Scaled, &Extents);
    }
    ~TCairoFont()
    {
        cairo_scaled_font_destroy(Scaled);
        cairo_font_face_destroy(Face);
    }
    TCairoFont(const TCairoFont&) = delete;
    TCairoFont& operator=(const TCairoFont&) = delete;

    double Ascent() const { return Extents.ascent; }
    double Descent() const { return Extents.descent; }
    // The advance of the text; false where Cairo refuses it (and from then on measures nothing).
    bool Width(const std::string& text, double& width) const
    {
        cairo_text_extents_t extents {};
        cairo_scaled_font_text_extents(Scaled, text.c_str(), &extents);
        width = extents.x_advance;
        return cairo_scaled_font_status(Scaled) == CAIRO_STATUS_SUCCESS;
    }

private:
    cairo_font_face_t* Face = nullptr;
    cairo_scaled_font_t* Scaled = nullptr;
    cairo_font_extents_t Extents {};
};

// The families the pictures ask for, and every family of outlines the system has: TrueType and
// CFF outlines, em squares of 1000 and 2048 units, whatever is installed.
std::vector<std::string> Families()
{
    std::set<std::string> families{"MS Sans Serif", "Small Fonts"};
    // A configuration of the test's own, freed below: the process-wide one lives to the end.
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcPatternBuild(nullptr, FC_OUTLINE, FcTypeBool, FcTrue, nullptr);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            families.insert(reinterpret_cast<const char*>(family));
    }
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return {families.begin(), families.end()};
}

// Every printable ASCII character on its own, and texts the pictures hold.
std::vector<std::string> Texts()
{
    std::vector<std::string> texts{"", "0110100111", "n=26", "Scale", "Reflect", "Connect", "Complete",
                                   "Gray code \xc3\xa9t\xc3\xa9 \xe2\x82\xac 1\xc2\xbd"};
    for (char c = ' '; c <= '~'; ++c)
        texts.push_back(std::string(1, c));
    return texts;
}

} // namespace

// The vector font measures without Cairo what Cairo measured, to the last bit: the text cells,
// the SVG's textLength and the PDF's layout stay as they were, in a build with Cairo or without.
// Sizes include those where scaling by the reciprocal of the em rounds differently.
TEST(VectorFont, MeasuresTextAsCairoDoes)
{
    const std::vector<std::string> texts = Texts();
    std::vector<int> sizes{49, 105, 117, 200};
    for (int pixels = 1; pixels <= 40; ++pixels)
        sizes.push_back(pixels);
    for (const std::string& family : Families()) {
        for (const int pixels : sizes) {
            const TVectorFont font(family, pixels);
            const TCairoFont cairo(font.File(), pixels);
            ASSERT_EQ(font.Ascent(), cairo.Ascent()) << family << " " << pixels << " " << font.File().Path;
            ASSERT_EQ(font.Descent(), cairo.Descent()) << family << " " << pixels;
            for (const std::string& text : texts) {
                double width = 0;
                ASSERT_TRUE(cairo.Width(text, width)) << text;
                ASSERT_EQ(font.TextWidth(text), width) << family << " " << pixels << " \"" << text << "\" " << font.File().Path;
            }
        }
    }
}

// Text that is not UTF-8 is refused where Cairo refuses it (noncharacters too), with Cairo's
// words, and measured where Cairo measures it.
TEST(VectorFont, RefusesTextThatIsNotUtf8AsCairoDoes)
{
    const struct {
        std::string Text;
        bool Valid;
    } cases[] = {
        {"ok", true},
        {"\xc3\xa9", true},                 // U+00E9
        {"\xef\xb7\xb0", true},             // U+FDF0, just past the noncharacters
        {"\xf0\x90\x80\x80", true},         // U+10000
        {"\xf4\x8f\xbf\xbd", true},         // U+10FFFD
        {"\x80", false},                    // a continuation on its own
        {"a\xff", false},
        {"\xc0\x80", false},                // overlong
        {"\xe0\x80\x80", false},            // overlong
        {"\xf0\x80\x80\x80", false},        // overlong
        {"\xe2\x82", false},                // cut short
        {"\xed\xa0\x80", false},            // a surrogate
        {"\xf4\x90\x80\x80", false},        // past U+10FFFF
        {"\xf8\x88\x80\x80\x80", false},    // five bytes
        {"\xef\xb7\x90", false},            // U+FDD0, a noncharacter
        {"\xef\xb7\xaf", false},            // U+FDEF
        {"\xef\xbf\xbe", false},            // U+FFFE
        {"\xf0\x9f\xbf\xbf", false},        // U+1FFFF
    };
    const TVectorFont font("MS Sans Serif", 13);
    for (const auto& c : cases) {
        // A fresh one for each: Cairo measures nothing once it has refused a text.
        const TCairoFont cairo(font.File(), 13);
        double width = 0;
        ASSERT_EQ(cairo.Width(c.Text, width), c.Valid) << "Cairo: " << c.Text;
        if (c.Valid) {
            EXPECT_EQ(font.TextWidth(c.Text), width) << c.Text;
            continue;
        }
        try {
            font.TextWidth(c.Text);
            ADD_FAILURE() << "measured " << c.Text;
        } catch (const EEncodeError& e) {
            EXPECT_STREQ(e.what(), "The text could not be measured: input string not valid UTF-8");
        }
    }
}
