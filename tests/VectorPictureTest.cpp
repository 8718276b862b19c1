// The SVG and PDF pictures: what the files hold, and where real readers (libxml2, rsvg-convert
// from librsvg, pdftoppm and pdftotext from poppler) find their shapes and text.

#include "model/ConstructionCycle.h"
#include "model/drawing/EdgeColours.h"
#include "model/drawing/PictureLayout.h"
#include "model/drawing/TPlotEvaluator.h"
#include "model/TPictureModel.h"
#include "model/TZarel.h"
#include "output/PictureSave.h"
#include "platform/files/TMemorySink.h"
#include "platform/graphics/Font/TFontEngine.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/system/Errors.h"
#include "support/AddressSpaceLimit.h"
#include "support/BmpDecoder.h"
#include "support/ChildProcess.h"
#include "support/PngDecoder.h"
#include "support/TTempDir.h"
#include "support/XmlReader.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Width = 256;
constexpr int Height = 257;
// Readers rasterise at this many device pixels per picture pixel when circles are located.
constexpr int Zoom = 8;
constexpr int ReaderDpi = 96;

struct TPictureAt {
    TPictureModel Picture;
    TZarel* const Model = &Picture.Model();

    TPictureAt(int n, bool construction = true, bool labels = true) : Picture(Width, Height, construction, labels)
    {
        PerformSteps(*Model, static_cast<std::uint64_t>(StepsPerCycle) * n);
    }
};

std::string Encode(const TZarel& model, TPictureFormat format)
{
    TMemorySink sink;
    EncodePicture(model, format, sink);
    return {sink.Bytes().begin(), sink.Bytes().end()};
}

// What a parsed SVG document holds: how many elements of each name, and its texts in order.
struct TSvgElements {
    std::map<std::string, std::size_t> Counts;
    std::vector<std::string> Texts;
    std::vector<xmlNode*> TextNodes;
};

void CollectElements(xmlNode* node, TSvgElements& elements)
{
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        ++elements.Counts[reinterpret_cast<const char*>(node->name)];
        if (Named(node, "text")) {
            elements.Texts.push_back(XmlText(node));
            elements.TextNodes.push_back(node);
        }
        CollectElements(node->children, elements);
    }
}

TSvgElements SvgElements(xmlDoc* doc)
{
    TSvgElements elements;
    CollectElements(xmlDocGetRootElement(doc)->children, elements);
    return elements;
}

// The presentation attribute as the element inherits it from itself or the nearest group.
std::string Inherited(xmlNode* node, const char* name)
{
    for (; node != nullptr && node->type == XML_ELEMENT_NODE; node = node->parent)
        if (xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)))
            return XmlProperty(node, name);
    return "";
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

// Unsmoothed, every pixel the reader makes is one of the colours the file asks for.
TPngPicture RasterisePdf(const TTempDir& dir, const std::string& pdf, int zoom, bool smoothed = true)
{
    // pdftoppm names its output itself from a prefix.
    return Rasterise(dir, pdf, ".pdf",
        std::string("pdftoppm -png -singlefile ") + (smoothed ? "" : "-aa no -aaVector no ") + "-r "
            + std::to_string(ReaderDpi * zoom) + " %in %out && mv %out.png %out");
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

// The 3-cube's labels, vertex by vertex: Gray codes round the ellipse.
const std::vector<std::string> ThreeCubeLabels{"000", "001", "011", "010", "110", "111", "101", "100"};

struct TContentCase {
    bool Construction;
    bool Labels;
    std::size_t Rectangles;
    std::size_t Paths;
    std::size_t Circles;
};

class SvgContent : public testing::TestWithParam<TContentCase> {};

// n = 3, parsed by libxml2. Rectangles: the ground and a cell under each text. Paths: the axis
// (its white line and its dots) and the 12 edges in one. Circles: the centre dot and 8 vertices.
// Texts: "n=3", the step name "Complete", the 8 labels.
TEST_P(SvgContent, HoldsEveryShapeAndTextOfTheThreeCube)
{
    const TContentCase& c = GetParam();
    const TPictureAt picture(3, c.Construction, c.Labels);
    const TXmlDocument doc = ReadXml(Encode(*picture.Model, TPictureFormat::Svg), "picture.svg");
    ASSERT_NE(doc, nullptr) << "not well-formed";
    xmlNode* root = xmlDocGetRootElement(doc.get());
    ASSERT_TRUE(Named(root, "svg"));
    EXPECT_EQ(XmlProperty(root, "width"), "256px");
    EXPECT_EQ(XmlProperty(root, "height"), "257px");
    EXPECT_EQ(XmlProperty(root, "viewBox"), "0 0 256 257");
    TSvgElements elements = SvgElements(doc.get());
    EXPECT_EQ(elements.Counts["rect"], c.Rectangles);
    EXPECT_EQ(elements.Counts["path"], c.Paths);
    EXPECT_EQ(elements.Counts["circle"], c.Circles);
    std::vector<std::string> texts{"n=3"};
    if (c.Construction)
        texts.push_back("Complete");
    if (c.Labels)
        texts.insert(texts.end(), ThreeCubeLabels.begin(), ThreeCubeLabels.end());
    EXPECT_EQ(elements.Texts, texts);
    std::size_t dashed = 0;
    for (xmlNode* node = root->children; node != nullptr; node = node->next)
        dashed += Named(node, "path") && XmlProperty(node, "stroke-dasharray") == "1 1";
    EXPECT_EQ(dashed, c.Construction ? 1u : 0u);
}

// The layer of the raster picture that a top-level element of the 3-cube's SVG draws, told from
// what it holds.
std::string LayerOf(xmlNode* node)
{
    if (Named(node, "rect"))
        return "ground";
    if (Named(node, "path"))
        return "construction"; // the axis, its white line and its dots
    xmlNode* first = xmlFirstElementChild(node);
    if (!Named(node, "g") || first == nullptr)
        return "(unknown)";
    if (Named(first, "path"))
        return "edges";
    if (Named(first, "circle"))
        return XmlProperty(node, "fill") == "#000000" ? "construction" : "circles"; // the centre dot is solid
    if (Named(first, "rect"))
        return XmlText(node).find("n=") != std::string::npos ? "header" : "labels";
    return "(unknown)";
}

// Each element lies over those before it, so the layers must come as the raster picture draws
// them, bottom to top (the test's own list).
TEST_P(SvgContent, DrawsTheLayersInTheRasterPicturesOrder)
{
    const TContentCase& c = GetParam();
    const TPictureAt picture(3, c.Construction, c.Labels);
    const TXmlDocument doc = ReadXml(Encode(*picture.Model, TPictureFormat::Svg), "picture.svg");
    ASSERT_NE(doc, nullptr) << "not well-formed";
    std::vector<std::string> layers;
    for (xmlNode* node = xmlFirstElementChild(xmlDocGetRootElement(doc.get())); node != nullptr;
         node = xmlNextElementSibling(node))
        if (const std::string layer = LayerOf(node); layers.empty() || layers.back() != layer)
            layers.push_back(layer);
    std::vector<std::string> expected{"ground", "header"};
    if (c.Construction)
        expected.push_back("construction");
    expected.insert(expected.end(), {"edges", "circles"});
    if (c.Labels)
        expected.push_back("labels");
    EXPECT_EQ(layers, expected);
}

INSTANTIATE_TEST_SUITE_P(Switches, SvgContent, testing::Values(
    TContentCase{true, true, 1 + 2 + 8, 2 + 1, 1 + 8},
    TContentCase{false, true, 1 + 1 + 8, 1, 8},
    TContentCase{true, false, 1 + 2, 2 + 1, 1 + 8},
    TContentCase{false, false, 1 + 1, 1, 8}));

// The family name as the font file itself gives it, read with FreeType, and its generic kind.
std::string ExpectedFontFamily(const char* family, int pixelHeight)
{
    const TFontFile file = TFontEngine::Shared().Face(family, pixelHeight).File();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return "(FreeType could not start)";
    std::string expected = "(" + file.Path + " cannot be read)";
    if (FT_New_Face(library, file.Path.c_str(), file.Index, &face) == 0) {
        expected = std::string("'") + face->family_name + "', " + (FT_IS_FIXED_WIDTH(face) ? "monospace" : "sans-serif");
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return expected;
}

int FacePixelHeight(int points)
{
    TFont font;
    font.Size = points;
    font.PixelsPerInch = ReaderDpi;
    return font.FaceHeight();
}

// Each text names the family of the very font file the raster picture draws it with, at the em
// height the raster picture uses, on its cell's left edge.
TEST(VectorPicture, SvgTextsAreInTheRasterPicturesFontsAndSizes)
{
    const TPictureAt picture(3);
    const TXmlDocument doc = ReadXml(Encode(*picture.Model, TPictureFormat::Svg), "picture.svg");
    ASSERT_NE(doc, nullptr);
    const TSvgElements elements = SvgElements(doc.get());
    ASSERT_EQ(elements.TextNodes.size(), 2 + ThreeCubeLabels.size());
    for (std::size_t t = 0; t < elements.TextNodes.size(); ++t) {
        xmlNode* text = elements.TextNodes[t];
        const bool header = t < 2;
        const int px = FacePixelHeight(header ? HeaderFontSize : LabelFontSize);
        EXPECT_EQ(Inherited(text, "font-family"), ExpectedFontFamily(header ? HeaderFontName : LabelFontName, px));
        EXPECT_EQ(Inherited(text, "font-size"), std::to_string(px) + "px");
        xmlNode* cell = xmlPreviousElementSibling(text);
        ASSERT_TRUE(cell != nullptr && Named(cell, "rect"));
        EXPECT_EQ(XmlProperty(text, "x"), XmlProperty(cell, "x"));
        EXPECT_EQ(XmlProperty(cell, "fill"), "#ffffff");
        EXPECT_EQ(XmlProperty(text, "textLength"), XmlProperty(cell, "width"));
    }
}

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

// The header's colour as the SVG gives it.
std::string SvgHeaderColour(const TZarel& model)
{
    const TXmlDocument doc = ReadXml(Encode(model, TPictureFormat::Svg), "picture.svg");
    if (!doc)
        return "(not well-formed)";
    const TSvgElements elements = SvgElements(doc.get());
    return elements.TextNodes.empty() ? "(no text)" : Inherited(elements.TextNodes.front(), "fill");
}

// The first picture's header is in the surface's initial text colour, as in the raster picture.
TEST(VectorPicture, TheFirstHeaderKeepsTheInitialTextColour)
{
    TBitmap bitmap(TSurfaceDefaults{RGBColor(0, 0, 128), 96});
    bitmap.SetWidth(Width);
    bitmap.SetHeight(Height);
    TZarel model(bitmap);
    EXPECT_EQ(SvgHeaderColour(model), "#000080");
    model.Scale();
    EXPECT_EQ(SvgHeaderColour(model), "#000000");
}

// The first picture's header in a colour whose channels all differ, so that none can stand in
// for another: the PDF page shows it in that colour, and otherwise only black and white.
TEST(VectorPicture, PdfColoursAreThePicturesOwn)
{
    constexpr TColor TextColour = RGBColor(0x20, 0x60, 0xA0);
    TBitmap bitmap(TSurfaceDefaults{TextColour, 96});
    bitmap.SetWidth(Width);
    bitmap.SetHeight(Height);
    const TZarel model(bitmap);
    TTempDir dir;
    const TPngPicture page = RasterisePdf(dir, Encode(model, TPictureFormat::Pdf), 2, false);
    std::map<TColor, std::size_t> counts;
    for (const TColor pixel : page.Pixels)
        ++counts[pixel];
    EXPECT_GT(counts[TextColour], 0u) << "no pixel of the header's colour";
    for (const auto& [colour, count] : counts)
        EXPECT_TRUE(colour == TextColour || colour == clBlack || colour == clWhite)
            << count << " pixels of colour " << std::hex << colour;
}

// The distance from p to the segment a-b.
double DistanceToSegment(TRealPoint p, TRealPoint a, TRealPoint b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 == 0 ? 0 : std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2, 0.0, 1.0);
    return std::hypot(p.X - a.X - t * dx, p.Y - a.Y - t * dy);
}

// Coloured by direction, each edge of the 4-cube is drawn in its direction's colour: at a third
// and at two thirds of the way along an edge, wherever no other edge, circle or the axis comes
// near, the rasterised picture has exactly that colour. The direction is read off the labels here: where they differ, counted from
// their end.
TEST(VectorPicture, ColouredEdgesAreEachInTheColourOfTheirDirection)
{
    TPictureModel picture(Width, Height, true, true, true);
    TZarel& model = picture.Model();
    PerformSteps(model, 4 * StepsPerCycle);
    const TFigure& figure = model.Vertices();
    std::vector<TRealPoint> points;
    for (std::size_t k = 0; k < figure.Count(); ++k)
        points.push_back(ExactPlotPosition(figure.Angle(k), model.VertexEllipse()));
    struct TEdge {
        std::size_t From, To;
        int Direction;
    };
    std::vector<TEdge> edges;
    for (std::size_t i = 0; i < figure.Count(); ++i)
        for (const std::int32_t k : figure.Edges(i)) {
            const std::string a = figure.Label(i), b = figure.Label(static_cast<std::size_t>(k));
            const auto differ = std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
            edges.push_back({i, static_cast<std::size_t>(k), static_cast<int>(a.size()) - static_cast<int>(differ)});
        }
    ASSERT_EQ(edges.size(), 32u);
    TTempDir dir;
    const std::pair<const char*, TPngPicture> rasters[] = {
        {"SVG", RasteriseSvg(dir, Encode(model, TPictureFormat::Svg), Zoom)},
        {"PDF", RasterisePdf(dir, Encode(model, TPictureFormat::Pdf), Zoom, false)},
    };
    for (const auto& [name, raster] : rasters) {
        SCOPED_TRACE(name);
        int checked = 0;
        std::set<int> directions;
        for (const TEdge& edge : edges) {
            for (const double t : {1.0 / 3, 2.0 / 3}) {
                const TRealPoint& a = points[edge.From];
                const TRealPoint& b = points[edge.To];
                const TRealPoint at{a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)};
                bool clear = std::abs(at.Y - (model.CenterY() + 0.5)) > 2;
                for (const TEdge& other : edges)
                    if (&other != &edge && DistanceToSegment(at, points[other.From], points[other.To]) < 2)
                        clear = false;
                for (const TRealPoint& p : points)
                    if (std::hypot(at.X - p.X, at.Y - p.Y) < 4)
                        clear = false;
                if (!clear)
                    continue;
                ++checked;
                directions.insert(edge.Direction);
                const TColor seen = raster.Pixel(static_cast<int>(at.X * Zoom), static_cast<int>(at.Y * Zoom));
                EXPECT_EQ(seen, EdgeColour(edge.Direction)) << std::hex << "edge " << edge.From << "-" << edge.To;
            }
        }
        EXPECT_EQ(directions.size(), 4u) << "an edge of every direction checked";
        EXPECT_GE(checked, 24);
    }
}

// Both writers let the sink's own failure pass.
TEST(VectorPicture, TheSinksFailureComesOutUnchanged)
{
    class TFullDisk : public TByteSink {
    public:
        using TByteSink::Write;
        void Write(std::span<const std::uint8_t>) override { throw EWriteError(); }
    } sink;
    const TPictureAt picture(2);
    for (const TPictureFormat format : {TPictureFormat::Svg, TPictureFormat::Pdf})
        EXPECT_THROW(EncodePicture(*picture.Model, format, sink), EWriteError);
}

// Short of memory for the drawing (the check before drawing starts, or the drawing itself), the
// picture fails with "Out of memory" and nothing reaches the file. A PDF holds its compressors'
// tables and a piece of its page besides what an SVG holds, and runs short with a smaller figure.
TEST(VectorPicture, ALargeFigureWithoutTheMemoryForItWritesNothing)
{
    if (!AddressSpaceLimitsWork)
        GTEST_SKIP() << "address-space limits do not work under the address sanitizer";
    constexpr std::uint64_t Headroom = 8 << 20; // far below what the figures' drawings take
    for (const auto& [format, n] : {std::pair{TPictureFormat::Pdf, 12}, std::pair{TPictureFormat::Svg, 16}}) {
        const TPictureAt picture(n);
        // Copied, since clang 14 cannot capture a structured binding.
        const int status = RunInChild([&, format = format] {
            if (!LimitAddressSpace(Headroom))
                return 2;
            TMemorySink sink;
            try {
                EncodePicture(*picture.Model, format, sink);
            } catch (const EOutOfMemory&) {
                return sink.Bytes().empty() ? 0 : 3;
            }
            return 4;
        });
        EXPECT_EQ(status, 0) << FormatInfo(format).Name;
    }
}

} // namespace
