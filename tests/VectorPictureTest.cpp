// The SVG and PDF pictures: what the files hold, and where real readers (rsvg-convert from
// librsvg, pdftoppm and pdftotext from poppler) put their circles and text.

#include "model/ConstructionCycle.h"
#include "model/TZarel.h"
#include "platform/graphics/Errors.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TMemorySink.h"
#include "support/AddressSpaceLimit.h"
#include "support/BmpDecoder.h"
#include "support/ChildProcess.h"
#include "support/PngDecoder.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int Width = 256;
constexpr int Height = 257;
// Readers rasterise at this many device pixels per picture pixel when circles are located.
constexpr int Zoom = 8;
constexpr int ReaderDpi = 96;

struct TPictureAt {
    TBitmap Bitmap;
    std::unique_ptr<TZarel> Model;

    TPictureAt(int n, bool construction = true, bool labels = true)
    {
        Bitmap.SetWidth(Width);
        Bitmap.SetHeight(Height);
        Model = std::make_unique<TZarel>(Bitmap);
        if (!construction)
            Model->SetConstructionOff();
        if (!labels)
            Model->SetLabelsOff();
        Model->Resize(Width, Height);
        PerformSteps(*Model, static_cast<std::uint64_t>(StepsPerCycle) * n);
    }
};

std::string Encode(const TZarel& model, TPictureFormat format)
{
    TMemorySink sink;
    model.EncodePicture(format, sink);
    return {sink.Bytes().begin(), sink.Bytes().end()};
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The drawing itself: what follows the glyph definitions.
std::string SvgBody(const std::string& svg)
{
    const std::size_t defsEnd = svg.find("</defs>");
    return defsEnd == std::string::npos ? svg : svg.substr(defsEnd);
}

// Writes the file, runs the reader's command on it (%in and %out replaced), decodes its PNG.
TPngPicture Rasterise(const TTempDir& dir, const std::string& bytes, const std::string& extension, std::string command)
{
    const std::string in = (dir.Path() / ("picture" + extension)).string();
    const std::string out = (dir.Path() / "raster.png").string();
    { std::ofstream(in, std::ios::binary) << bytes; }
    for (std::size_t at; (at = command.find("%in")) != std::string::npos;)
        command.replace(at, 3, "'" + in + "'");
    for (std::size_t at; (at = command.find("%out")) != std::string::npos;)
        command.replace(at, 4, "'" + out + "'");
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::optional<TPngPicture> png = DecodePng(ReadWholeFile(out));
    EXPECT_TRUE(png.has_value()) << command;
    return png.value_or(TPngPicture{});
}

TPngPicture RasteriseSvg(const TTempDir& dir, const std::string& svg, int zoom)
{
    return Rasterise(dir, svg, ".svg", "rsvg-convert --zoom " + std::to_string(zoom) + " %in -o %out");
}

TPngPicture RasterisePdf(const TTempDir& dir, const std::string& pdf, int zoom)
{
    // pdftoppm names its output itself from a prefix.
    return Rasterise(dir, pdf, ".pdf",
        "pdftoppm -png -singlefile -r " + std::to_string(ReaderDpi * zoom) + " %in %out && mv %out.png %out");
}

double Darkness(const TPngPicture& png, double x, double y)
{
    const int px = static_cast<int>(std::floor(x));
    const int py = static_cast<int>(std::floor(y));
    if (px < 0 || py < 0 || px >= png.Width || py >= png.Height)
        return 0;
    const TColor c = png.Pixel(px, py);
    return 1 - (RedOf(c) + GreenOf(c) + BlueOf(c)) / (3 * 255.0);
}

// How much a circle of the vector picture, centred at (x, y) device pixels, looks like one: a
// dark ring one picture pixel wide round a light middle, the edges hidden under it. 1 is perfect.
double CircleScore(const TPngPicture& png, double x, double y)
{
    constexpr int Samples = 32;
    double score = 1 - Darkness(png, x, y);
    for (int i = 0; i < Samples; ++i) {
        const double a = 2 * std::numbers::pi * i / Samples;
        score += Darkness(png, x + 1.5 * Zoom * std::cos(a), y + 1.5 * Zoom * std::sin(a));
        score += 1 - Darkness(png, x + 0.5 * Zoom * std::cos(a), y + 0.5 * Zoom * std::sin(a));
    }
    return score / (2 * Samples + 1);
}

// Every vertex's circle in the rasterised vector picture lies within a picture pixel of the
// raster picture's circle, whose box (x - 2, y - 2, x + 2, y + 2) is centred on the corner (x, y).
void ExpectCirclesWhereTheRasterHasThem(const TZarel& model, const TPngPicture& png)
{
    ASSERT_EQ(png.Width, Width * Zoom);
    ASSERT_EQ(png.Height, Height * Zoom);
    const TFigure& figure = model.Vertices();
    for (std::size_t k = 0; k < figure.Count(); ++k) {
        const TPoint p = model.PlotPosition(figure.Angle(k), model.RadiusX(), model.RadiusY());
        double best = 0, bestX = 0, bestY = 0;
        for (int dy = -2 * Zoom; dy <= 2 * Zoom; ++dy)
            for (int dx = -2 * Zoom; dx <= 2 * Zoom; ++dx) {
                const double x = p.X * Zoom + dx, y = p.Y * Zoom + dy;
                if (const double score = CircleScore(png, x, y); score > best)
                    best = score, bestX = x, bestY = y;
            }
        EXPECT_GT(best, 0.9) << "no circle near vertex " << k;
        EXPECT_LE(std::hypot(bestX - p.X * Zoom, bestY - p.Y * Zoom), Zoom)
            << "vertex " << k << ": circle at (" << bestX / Zoom << ", " << bestY / Zoom << ") instead of ("
            << p.X << ", " << p.Y << ")";
    }
}

struct TContentCase {
    bool Construction;
    bool Labels;
    std::size_t Paths;  // in the drawing, glyph definitions aside
    std::size_t Glyphs; // characters drawn
};

class SvgContent : public testing::TestWithParam<TContentCase> {};

// n = 3: the ground is one rectangle. Paths: the header's text cells (1, or 2 with the step
// name), the axis (its white line and its dots) and the centre dot, one path for all 12 edges,
// 8 circles, 8 label cells. Glyphs: "n=3", "Complete", 8 labels of 3 digits.
TEST_P(SvgContent, HoldsEveryShapeAndCharacterOfTheThreeCube)
{
    const TContentCase& c = GetParam();
    const TPictureAt picture(3, c.Construction, c.Labels);
    const std::string svg = Encode(*picture.Model, TPictureFormat::Svg);
    ASSERT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("width=\"256px\" height=\"257px\" viewBox=\"0 0 256 257\""), std::string::npos);
    const std::string body = SvgBody(svg);
    EXPECT_EQ(Count(body, "<rect"), 1u);
    EXPECT_EQ(Count(body, "<path"), c.Paths);
    EXPECT_EQ(Count(body, "<use"), c.Glyphs);
    EXPECT_EQ(Count(body, "stroke-dasharray"), c.Construction ? 1u : 0u);
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

INSTANTIATE_TEST_SUITE_P(Switches, SvgContent, testing::Values(
    TContentCase{true, true, 2 + 3 + 1 + 8 + 8, 3 + 8 + 24},
    TContentCase{false, true, 1 + 1 + 8 + 8, 3 + 24},
    TContentCase{true, false, 2 + 3 + 1 + 8, 3 + 8},
    TContentCase{false, false, 1 + 1 + 8, 3}));

TEST(VectorPicture, ReadersMakeAPageOfThePicturesSize)
{
    const TPictureAt picture(2);
    TTempDir dir;
    const TPngPicture svg = RasteriseSvg(dir, Encode(*picture.Model, TPictureFormat::Svg), 1);
    EXPECT_EQ(svg.Width, Width);
    EXPECT_EQ(svg.Height, Height);
    const TPngPicture pdf = RasterisePdf(dir, Encode(*picture.Model, TPictureFormat::Pdf), 1);
    EXPECT_EQ(pdf.Width, Width);
    EXPECT_EQ(pdf.Height, Height);
}

TEST(VectorPicture, SvgCirclesLieWhereTheRasterDrawsThem)
{
    for (const int n : {3, 4}) {
        const TPictureAt picture(n);
        TTempDir dir;
        ExpectCirclesWhereTheRasterHasThem(*picture.Model, RasteriseSvg(dir, Encode(*picture.Model, TPictureFormat::Svg), Zoom));
    }
}

TEST(VectorPicture, PdfCirclesLieWhereTheRasterDrawsThem)
{
    for (const int n : {3, 4}) {
        const TPictureAt picture(n);
        TTempDir dir;
        ExpectCirclesWhereTheRasterHasThem(*picture.Model, RasterisePdf(dir, Encode(*picture.Model, TPictureFormat::Pdf), Zoom));
    }
}

// The PDF keeps its text as text: a reader extracts the header and every label.
TEST(VectorPicture, PdfTextCanBeExtracted)
{
    const TPictureAt picture(3);
    TTempDir dir;
    const std::string in = (dir.Path() / "picture.pdf").string();
    const std::string out = (dir.Path() / "text.txt").string();
    { std::ofstream(in, std::ios::binary) << Encode(*picture.Model, TPictureFormat::Pdf); }
    ASSERT_EQ(std::system(("pdftotext '" + in + "' '" + out + "'").c_str()), 0);
    const std::vector<std::uint8_t> bytes = ReadWholeFile(out);
    const std::string text(bytes.begin(), bytes.end());
    for (const char* expected : {"n=3", "Complete", "000", "001", "011", "010", "110", "111", "101", "100"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in: " << text;
}

// The first picture's header is in the surface's initial text colour, as in the raster picture.
TEST(VectorPicture, TheFirstHeaderKeepsTheInitialTextColour)
{
    TBitmap bitmap(TSurfaceDefaults{RGBColor(0, 0, 128), 96});
    bitmap.SetWidth(Width);
    bitmap.SetHeight(Height);
    TZarel model(bitmap);
    const std::string body = SvgBody(Encode(model, TPictureFormat::Svg));
    EXPECT_NE(body.find("fill:rgb(0%,0%,50.196078%)"), std::string::npos);
    model.Scale();
    EXPECT_EQ(SvgBody(Encode(model, TPictureFormat::Svg)).find("50.196078%"), std::string::npos);
}

// Cairo hears only that a write failed; the sink's own failure is what comes out.
TEST(VectorPicture, TheSinksFailureComesOutUnchanged)
{
    class TFullDisk : public TByteSink {
    public:
        using TByteSink::Write;
        void Write(std::span<const std::uint8_t>) override { throw EWriteError(); }
    } sink;
    const TPictureAt picture(2);
    for (const TPictureFormat format : {TPictureFormat::Svg, TPictureFormat::Pdf})
        EXPECT_THROW(picture.Model->EncodePicture(format, sink), EWriteError);
}

// Short of memory for the drawing (the check before Cairo starts, or Cairo itself), the picture
// fails with "Out of memory" and nothing reaches the file.
TEST(VectorPicture, ALargeFigureWithoutTheMemoryForItWritesNothing)
{
    if (!AddressSpaceLimitsWork)
        GTEST_SKIP() << "address-space limits do not work under the address sanitizer";
    const TPictureAt picture(12);
    constexpr std::uint64_t Headroom = 8 << 20; // far below what 4,096 circles and labels take
    const int status = RunInChild([&] {
        if (!LimitAddressSpace(Headroom))
            return 2;
        TMemorySink sink;
        try {
            picture.Model->EncodePicture(TPictureFormat::Svg, sink);
        } catch (const EOutOfMemory&) {
            return sink.Bytes().empty() ? 0 : 3;
        }
        return 4;
    });
    EXPECT_EQ(status, 0);
}

} // namespace
