// The PDF writer against Cairo's, which wrote Zarel's PDF files before: the pages rasterise (by
// pdftoppm) to the same pixels. And what the files hold: fonts embedded and cut down to the
// glyphs used, texts that readers extract (pdftotext, pdffonts from poppler).

#include "model/ConstructionCycle.h"
#include "model/TPictureModel.h"
#include "model/TZarel.h"
#include "output/vector/TPdfCanvas.h"
#include "output/vector/VectorPicture.h"
#include "platform/files/TMemorySink.h"
#include "platform/graphics/Font/TFontEngine.h"
#include "support/FileReader.h"
#include "support/PictureComparison.h"
#include "support/PngDecoder.h"
#include "support/TCairoPdfCanvas.h"
#include "support/TestPictures.h"
#include "support/TTempDir.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr int ReaderDpi = 96;

std::string Bytes(const TMemorySink& sink)
{
    return {sink.Bytes().begin(), sink.Bytes().end()};
}

// The drawing as this writer and as Cairo's write it.
template <typename TCanvas>
std::string Pdf(double width, double height, const std::function<void(TVectorCanvas&)>& draw)
{
    TMemorySink sink;
    TCanvas canvas(width, height, sink);
    draw(canvas);
    canvas.Finish();
    return Bytes(sink);
}

std::string RunOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, got);
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    return output;
}

std::string WrittenFile(const TTempDir& dir, const std::string& name, const std::string& bytes)
{
    const std::string path = (dir.Path() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The page as pdftoppm draws it at that many dots per inch, smoothed.
TBitmap Page(const std::string& pdf, int dpi)
{
    TTempDir dir;
    const std::string in = WrittenFile(dir, "page.pdf", pdf);
    const std::string out = (dir.Path() / "page").string();
    EXPECT_EQ(std::system(("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " '" + in + "' '" + out + "'").c_str()), 0);
    const std::optional<TPngPicture> png = DecodePng(ReadWholeFile(out + ".png"));
    if (!png)
        return MakeBitmap(0, 0);
    return BitmapOf(png->Width, png->Height, png->Pixels);
}

::testing::AssertionResult SamePages(const std::string& expected, const std::string& actual, int dpi)
{
    return SamePicture(Page(expected, dpi), Page(actual, dpi));
}

struct TPictureCase {
    int N;
    int Width;
    int Height;
    bool Construction;
    bool Labels;
    bool EdgeColours;
};

class PdfPage : public testing::TestWithParam<TPictureCase> {};

// The figure's picture, from n = 0 to a crowded n = 10, at sizes that put points between Cairo's
// grid lines and text on fractional positions: the same pixels as Cairo's page, at the reader's
// resolution and magnified.
TEST_P(PdfPage, LooksLikeCairosPage)
{
    const TPictureCase& c = GetParam();
    TPictureModel picture(c.Width, c.Height, c.Construction, c.Labels, c.EdgeColours);
    PerformSteps(picture.Model(), static_cast<std::uint64_t>(StepsPerCycle) * c.N);
    const auto draw = [&](TVectorCanvas& canvas) { DrawVectorPicture(picture.Model(), canvas); };
    const std::string cairo = Pdf<TCairoPdfCanvas>(c.Width, c.Height, draw);
    const std::string ours = Pdf<TPdfCanvas>(c.Width, c.Height, draw);
    for (const int dpi : {ReaderDpi, 4 * ReaderDpi})
        EXPECT_TRUE(SamePages(cairo, ours, dpi)) << dpi << " dpi";
}

INSTANTIATE_TEST_SUITE_P(Pictures, PdfPage, testing::Values(
    TPictureCase{0, 256, 257, true, true, false},
    TPictureCase{3, 256, 257, true, true, false},
    TPictureCase{4, 333, 250, false, true, true},
    TPictureCase{5, 101, 77, true, false, false},
    TPictureCase{10, 256, 257, true, true, false}),
    [](const testing::TestParamInfo<TPictureCase>& info) {
        const TPictureCase& c = info.param;
        return "n" + std::to_string(c.N) + "_" + std::to_string(c.Width) + "x" + std::to_string(c.Height)
            + (c.Construction ? "" : "_NoConstruction") + (c.Labels ? "" : "_NoLabels")
            + (c.EdgeColours ? "_EdgeColours" : "");
    });

// Paths as Cairo builds them: points repeated or closer than its grid, lines that go straight on
// or turn back, a line of no length alone, a move that no line follows; dotted lines, circles and
// texts at fractional positions. Magnified eight times, so that a point off by a grid step shows.
TEST(PdfCanvas, PathsAndTextsLookLikeCairos)
{
    const auto draw = [](TVectorCanvas& canvas) {
        canvas.FillRectangle(0.3, 0.6, 63.1, 47.7, clWhite);
        canvas.BeginLines(RGBColor(0x33, 0x22, 0x88));
        canvas.MoveTo({1.25, 1.25});
        for (const TRealPoint p : std::vector<TRealPoint>{{1.25, 1.25}, {1.251, 1.2501}, {10.5, 1.25}, {20.5, 1.25},
                                                          {15.5, 1.25}, {15.5, 9.75}, {15.5, 9.75}, {30.1, 20.3},
                                                          {44.7, 30.85}, {44.7002, 30.8502}, {3.3, 40.1}})
            canvas.LineTo(p);
        canvas.MoveTo({50.5, 5.5});
        canvas.LineTo({50.5, 5.5});
        canvas.MoveTo({55.5, 5.5});
        canvas.MoveTo({56.5, 15.25});
        canvas.LineTo({60.125, 2.0625});
        canvas.StrokeLines();
        canvas.DottedLine({0, 24.5}, {64, 24.5}, clBlack, clWhite);
        canvas.DottedLine({3.3, 3.3}, {3.3, 3.3}, clBlack, clWhite);
        for (const TRealPoint p : std::vector<TRealPoint>{{7.1234, 33.987}, {12.5, 12.5}, {40.00390625, 10.001953125}})
            canvas.Circle(p, 2, clWhite, clBlack);
        canvas.SetFont("MS Sans Serif", 13);
        canvas.TextOut(20.3, 30.7, "n=26", RGBColor(0x20, 0x60, 0xA0), clWhite);
        canvas.SetFont("Small Fonts", 7);
        canvas.TextOut(2.7182, 40.31, "0110100111010", clBlack, RGBColor(0xDD, 0xCC, 0x77));
    };
    EXPECT_TRUE(SamePages(Pdf<TCairoPdfCanvas>(64, 48, draw), Pdf<TPdfCanvas>(64, 48, draw), 8 * ReaderDpi));
}

// The decompressed stream of the object that the dictionary entry (as "/FontFile2") names.
std::string StreamNamedBy(const std::string& pdf, const std::string& entry)
{
    std::smatch reference;
    if (!std::regex_search(pdf, reference, std::regex(entry + " (\\d+) 0 R")))
        return "";
    std::smatch object;
    if (!std::regex_search(pdf, object, std::regex("\n" + reference[1].str() + " 0 obj\n<< /Length (\\d+) [^\n]*\nstream\n")))
        return "";
    const std::size_t start = static_cast<std::size_t>(object.position(0) + object.length(0));
    const std::string compressed = pdf.substr(start, std::stoul(object[1].str()));
    std::string bytes(8 << 20, '\0');
    uLongf size = bytes.size();
    if (uncompress(reinterpret_cast<Bytef*>(bytes.data()), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                   compressed.size()) != Z_OK)
        return "";
    bytes.resize(size);
    return bytes;
}

// The glyph's outline points in the font file held in memory; -1 when it cannot be loaded.
int OutlinePoints(FT_Face face, char32_t character)
{
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, character), FT_LOAD_NO_SCALE) != 0)
        return -1;
    return face->glyph->outline.n_points;
}

// The 3-cube's page embeds one font file, the one the pictures' text is measured with, cut down to
// the glyphs its texts show: those keep their outlines, the others have none.
TEST(PdfCanvas, EmbedsTheFontCutDownToItsGlyphs)
{
    TPictureModel picture(256, 257);
    PerformSteps(picture.Model(), 3 * StepsPerCycle);
    TMemorySink sink;
    EncodeVectorPicture(picture.Model(), TVectorFormat::Pdf, sink);
    const std::string pdf = Bytes(sink);
    TTempDir dir;
    const std::string fonts = RunOutput("pdffonts '" + WrittenFile(dir, "page.pdf", pdf) + "'");
    EXPECT_NE(fonts.find("CID TrueType      Identity-H       yes yes yes"), std::string::npos) << fonts;
    EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 3) << "one font under the heading: " << fonts;

    const std::string file = StreamNamedBy(pdf, "/FontFile2");
    ASSERT_FALSE(file.empty());
    const std::string original = TFontEngine::Shared().Face("MS Sans Serif", 13).File().Path;
    EXPECT_LT(file.size() * 4, ReadWholeFile(original).size()) << "not cut down";
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(file.data()), static_cast<FT_Long>(file.size()), 0, &face), 0);
    for (const char kept : std::string("n=3Complete01"))
        EXPECT_GT(OutlinePoints(face, static_cast<char32_t>(kept)), 0) << kept;
    for (const char dropped : std::string("ZxRS2"))
        EXPECT_EQ(OutlinePoints(face, static_cast<char32_t>(dropped)), 0) << dropped;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// Texts beyond ASCII come back out as they went in, through the font's map to Unicode.
TEST(PdfCanvas, ReadersExtractTextBeyondAscii)
{
    const std::string text = "Gray code \xc3\xa9t\xc3\xa9 \xe2\x82\xac 1\xc2\xbd (x\\y)";
    const std::string pdf = Pdf<TPdfCanvas>(300, 40, [&](TVectorCanvas& canvas) {
        canvas.SetFont("MS Sans Serif", 13);
        canvas.TextOut(4, 4, text, clBlack, clWhite);
    });
    TTempDir dir;
    const std::string extracted = RunOutput("pdftotext '" + WrittenFile(dir, "page.pdf", pdf) + "' -");
    EXPECT_EQ(extracted.substr(0, extracted.find('\n')), text);
}

} // namespace
