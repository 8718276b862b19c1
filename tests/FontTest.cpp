/*
 * Checks how TFontEngine turns a family name and a pixel height into a cached face, and what it
 * reports when no face can be loaded. An engine made without arguments searches the installed
 * fonts, while the failure tests pass in a function that picks the file for a family. Where the
 * font configuration or the address space of the whole process must change, the work runs in a
 * child process, which reports its result through its exit code.
 */
#include "platform/graphics/Font/TFontEngine.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "support/AddressSpaceLimit.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int HeaderPixels = 13;
constexpr int LabelPixels = 7;

} // namespace

TEST(FontTest, NamedFamiliesResolveToALoadableFaceAndAreCached)
{
    TFontEngine engine;
    for (const char* family : {"MS Sans Serif", "Small Fonts"}) {
        TFontFace& face = engine.Face(family, HeaderPixels);
        // The requested family need not be installed: the test asks only that some file was found
        // and loaded for the name.
        EXPECT_FALSE(face.File().Path.empty()) << family;
        EXPECT_EQ(face.CellHeight(), face.Ascent() + face.Descent());
        EXPECT_GE(face.CellHeight(), HeaderPixels);
        EXPECT_EQ(&engine.Face(family, HeaderPixels), &face) << "a face is made once per family and size";
        EXPECT_EQ(&face.Glyph(U'n'), &face.Glyph(U'n')) << "a glyph is rendered once";
    }
    // The pixel height is part of the cache key, so one family at 7 and at 13 pixels gives two
    // faces.
    EXPECT_NE(&engine.Face("Small Fonts", LabelPixels), &engine.Face("Small Fonts", HeaderPixels));
}

// The character height is the em height: ink of ordinary characters stays within it, and it all
// lies inside the text cell.
TEST(FontTest, GlyphsFitTheCharacterHeightAndTheCell)
{
    TFontEngine engine;
    for (int pixels : {LabelPixels, HeaderPixels}) {
        TFontFace& face = engine.Face("MS Sans Serif", pixels);
        for (char32_t c : std::u32string(U"n=0123456789CompleteScaleReflectConnect")) {
            const TGlyph& glyph = face.Glyph(c);
            EXPECT_GT(glyph.Advance, 0);
            EXPECT_GT(glyph.Height, 0);
            EXPECT_LE(glyph.Height, pixels);
            EXPECT_LE(glyph.Top, face.Ascent()) << static_cast<char>(c) << " at " << pixels;
            // Top counts the rows above the baseline, so Height - Top is what hangs below it. A
            // glyph 7 rows high with Top 5 reaches 2 rows down, and Descent must be at least 2.
            EXPECT_LE(glyph.Height - glyph.Top, face.Descent()) << static_cast<char>(c) << " at " << pixels;
            ASSERT_EQ(glyph.Ink.size(), static_cast<std::size_t>(glyph.Width) * glyph.Height);
        }
        EXPECT_GT(face.Glyph(U' ').Advance, 0);
        EXPECT_LT(face.Glyph(U'1').Advance, face.Glyph(U'M').Advance);
    }
}

TEST(FontTest, UnloadableMatchFallsBackToTheGeneralFamilies)
{
    // Declared before the engine because the engine's function holds a reference to it.
    std::vector<std::string> asked;
    TFontEngine engine([&asked](const std::string& family) -> std::optional<TFontFile> {
        asked.push_back(family);
        if (family == "Small Fonts")
            return TFontFile{"/nonexistent/small.fon", 0};
        return MatchFontFile(family);
    });
    TFontFace& face = engine.Face("Small Fonts", LabelPixels);
    EXPECT_NE(face.File().Path, "/nonexistent/small.fon");
    // The exact list also proves that the search stops at the first family that loads: nothing is
    // asked after "DejaVu Sans".
    EXPECT_EQ(asked, (std::vector<std::string>{"Small Fonts", "DejaVu Sans"}));
}

TEST(FontTest, NoLoadableFontAtAllRaisesFontError)
{
    TFontEngine engine([](const std::string& family) -> std::optional<TFontFile> {
        // Both ways of failing are covered: no match at all for this family, and a file that
        // cannot be opened for the others. The error must still name the family first asked for.
        if (family == "sans-serif")
            return std::nullopt;
        return TFontFile{"/nonexistent/" + family, 0};
    });
    try {
        engine.Face("Small Fonts", LabelPixels);
        FAIL() << "no error";
    } catch (const EFontError& error) {
        EXPECT_STREQ(error.what(), "No font could be loaded for \"Small Fonts\"");
    }
}

// A child process whose font configuration knows no fonts: drawing text reports the error the
// user sees instead of crashing.
TEST(FontDeathTest, EmptyFontConfigurationGivesFontErrorFromTheCanvas)
{
    // The threadsafe style starts the test program afresh for the child, so no font configuration
    // read by earlier tests is carried over. The variable must be set before the child's first use
    // of a font.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path config = std::filesystem::temp_directory_path() / "zarel-empty-fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", config.c_str(), 1);
            TBitmap bitmap;
            bitmap.Canvas().Font.Name = "Small Fonts";
            try {
                bitmap.Canvas().TextWidth("0101");
            } catch (const EFontError& error) {
                // Exit code 0 means the right message, 2 another message and 1 no error at all.
                std::exit(std::string(error.what()) == "No font could be loaded for \"Small Fonts\"" ? 0 : 2);
            }
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "");
    std::filesystem::remove(config);
}

// FreeType reports a font it cannot map for lack of memory as a file of unknown format; the user
// must read that memory ran out, not that no font exists.
TEST(FontTest, FaceThatDoesNotFitInMemoryRaisesOutOfMemory)
{
    if (!AddressSpaceLimitsWork)
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
    // Less than the smallest font file the fallbacks may give.
    constexpr std::uint64_t Headroom = 64 * 1024;
    enum { OutOfMemoryRaised = 0, NothingRaised = 10, FontErrorRaised = 11, SetupFailed = 13 };
    const int outcome = RunInChild([] {
        // The font configuration is read before the limit: only the face must not fit.
        const std::optional<TFontFile> file = MatchFontFile("DejaVu Sans");
        // Returns the file found earlier for whatever family is asked, so no font search runs
        // under the limit.
        TFontEngine engine([&file](const std::string&) { return file; });
        if (!file || !LimitAddressSpace(Headroom))
            return static_cast<int>(SetupFailed);
        try {
            engine.Face("DejaVu Sans", HeaderPixels);
            return static_cast<int>(NothingRaised);
        } catch (const EOutOfMemory& e) {
            return std::string(e.what()) == "Out of memory" ? static_cast<int>(OutOfMemoryRaised) : static_cast<int>(SetupFailed);
        } catch (const EFontError&) {
            return static_cast<int>(FontErrorRaised);
        }
    });
    EXPECT_EQ(outcome, OutOfMemoryRaised);
}
