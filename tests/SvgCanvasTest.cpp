// The SVG drawing surface on its own: what a reader (libxml2) gets back of its texts, numbers and
// long polylines.

#include "model/drawing/PictureLayout.h"
#include "output/vector/TSvgCanvas.h"
#include "platform/files/TMemorySink.h"
#include "support/XmlReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int PageSize = 100;
constexpr int FontHeight = 13;

// What the canvas wrote once the drawing calls are done.
template <typename TDraw>
std::string Draw(TDraw draw)
{
    TMemorySink sink;
    TSvgCanvas canvas(PageSize, PageSize, sink);
    draw(canvas);
    canvas.Finish();
    return {sink.Bytes().begin(), sink.Bytes().end()};
}

// The elements of that name, in document order, at any depth.
void FindElements(xmlNode* node, const char* name, std::vector<xmlNode*>& found)
{
    for (; node != nullptr; node = node->next) {
        if (Named(node, name))
            found.push_back(node);
        FindElements(node->children, name, found);
    }
}

std::vector<xmlNode*> Elements(xmlDoc* doc, const char* name)
{
    std::vector<xmlNode*> found;
    FindElements(xmlDocGetRootElement(doc), name, found);
    return found;
}

struct TTextCase {
    std::string Text;
    std::string Read; // what a reader gets back
    bool Preserved;   // whether its white space must be kept as it is
};

class SvgText : public testing::TestWithParam<TTextCase> {};

TEST_P(SvgText, ReadsBackAsWritten)
{
    const TTextCase& c = GetParam();
    const std::string svg = Draw([&](TSvgCanvas& canvas) {
        canvas.SetFont(HeaderFontName, FontHeight);
        canvas.TextOut(1, 2, c.Text, clBlack, clWhite);
    });
    const TXmlDocument doc = ReadXml(svg, "text.svg");
    ASSERT_NE(doc, nullptr) << svg;
    const std::vector<xmlNode*> texts = Elements(doc.get(), "text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(XmlText(texts[0]), c.Read);
    EXPECT_EQ(xmlNodeGetSpacePreserve(texts[0]) == 1, c.Preserved);
}

INSTANTIATE_TEST_SUITE_P(Texts, SvgText, testing::Values(
    TTextCase{"0110", "0110", false},
    TTextCase{"a<b & \"c\" > d", "a<b & \"c\" > d", false},
    TTextCase{"]]> &amp;", "]]> &amp;", false},
    TTextCase{" leading", " leading", true},
    TTextCase{"trailing ", "trailing ", true},
    TTextCase{"two  spaces", "two  spaces", true},
    TTextCase{"tab\there", "tab\there", true},
    TTextCase{"bell\x07", "bell\xEF\xBF\xBD", false},
    TTextCase{"n\xC3\xA4he", "n\xC3\xA4he", false}));

// An empty text draws neither its cell nor a text element.
TEST(SvgCanvas, EmptyTextDrawsNothing)
{
    const std::string svg = Draw([](TSvgCanvas& canvas) {
        canvas.SetFont(LabelFontName, FontHeight);
        canvas.TextOut(1, 2, "", clBlack, clWhite);
    });
    const TXmlDocument doc = ReadXml(svg, "empty.svg");
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(Elements(doc.get(), "text").empty());
    EXPECT_TRUE(Elements(doc.get(), "rect").empty());
}

struct TNumberCase {
    double Value;
    const char* Written;
};

class SvgNumber : public testing::TestWithParam<TNumberCase> {};

// Thousandths of a unit, rounded to the nearest, without trailing zeros.
TEST_P(SvgNumber, IsWrittenInThousandths)
{
    const TNumberCase& c = GetParam();
    const std::string svg = Draw([&](TSvgCanvas& canvas) { canvas.Circle({c.Value, 1}, DotRadius, clWhite, clBlack); });
    const TXmlDocument doc = ReadXml(svg, "number.svg");
    ASSERT_NE(doc, nullptr);
    const std::vector<xmlNode*> circles = Elements(doc.get(), "circle");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(XmlProperty(circles[0], "cx"), c.Written);
    EXPECT_EQ(XmlProperty(circles[0], "cy"), "1");
    EXPECT_EQ(XmlProperty(circles[0], "r"), "1.5");
}

INSTANTIATE_TEST_SUITE_P(Values, SvgNumber, testing::Values(
    TNumberCase{0, "0"}, TNumberCase{-0.0004, "0"}, TNumberCase{0.0005, "0.001"}, TNumberCase{12.5, "12.5"},
    TNumberCase{3.14159, "3.142"}, TNumberCase{-3.25, "-3.25"}, TNumberCase{0.05, "0.05"},
    TNumberCase{99.9996, "100"}, TNumberCase{1048576.125, "1048576.125"}));

// Shapes of one style share one group; another style starts another group.
TEST(SvgCanvas, ShapesOfOneStyleShareAGroup)
{
    const std::string svg = Draw([](TSvgCanvas& canvas) {
        canvas.Circle({10, 10}, DotRadius, clWhite, clBlack);
        canvas.Circle({20, 10}, DotRadius, clWhite, clBlack);
        canvas.Circle({30, 10}, DotRadius, clBlack, clBlack);
    });
    const TXmlDocument doc = ReadXml(svg, "groups.svg");
    ASSERT_NE(doc, nullptr);
    const std::vector<xmlNode*> circles = Elements(doc.get(), "circle");
    ASSERT_EQ(circles.size(), 3u);
    EXPECT_EQ(circles[0]->parent, circles[1]->parent);
    EXPECT_NE(circles[1]->parent, circles[2]->parent);
    EXPECT_EQ(XmlProperty(circles[1]->parent, "fill"), "#ffffff");
    EXPECT_EQ(XmlProperty(circles[2]->parent, "fill"), "#000000");
    EXPECT_EQ(XmlProperty(circles[2]->parent, "stroke"), "#000000");
}

// The polylines of one path element, each a list of points in thousandths of a unit.
std::vector<std::vector<std::int64_t>> Polylines(const std::string& d)
{
    std::vector<std::vector<std::int64_t>> polylines;
    std::istringstream in(d);
    for (char c; in >> c;) {
        if (c == 'M') {
            polylines.emplace_back();
            continue;
        }
        in.putback(c);
        double x = 0, y = 0;
        if (!(in >> x >> y) || polylines.empty())
            return {};
        polylines.back().push_back(std::llround(x * 1000));
    }
    return polylines;
}

// A polyline far longer than a reader takes in one attribute goes on in further path elements,
// each segment and each round corner still drawn.
TEST(SvgCanvas, ALongPolylineIsSplitWithEveryCornerKept)
{
    constexpr int Points = 700'000; // more than 10,000,000 characters in one path
    constexpr double Start = 1000;
    const std::string svg = Draw([](TSvgCanvas& canvas) {
        canvas.BeginLines(clBlack);
        canvas.MoveTo({Start, 0});
        for (int k = 1; k < Points; ++k)
            canvas.LineTo({Start + k / 1000.0, static_cast<double>(k % 2)});
        canvas.StrokeLines();
    });
    const TXmlDocument doc = ReadXml(svg, "long.svg");
    ASSERT_NE(doc, nullptr) << "refused by libxml2";
    const std::vector<xmlNode*> paths = Elements(doc.get(), "path");
    ASSERT_GT(paths.size(), 1u);
    EXPECT_EQ(XmlProperty(paths[0]->parent, "stroke-linejoin"), "round");
    // Point k is known by its x; every segment k, k + 1 and every corner at k must be in one piece.
    std::vector<bool> segment(Points - 1, false), corner(Points, false);
    for (xmlNode* path : paths)
        for (const std::vector<std::int64_t>& line : Polylines(XmlProperty(path, "d")))
            for (std::size_t i = 0; i + 1 < line.size(); ++i) {
                const std::int64_t k = line[i] - static_cast<std::int64_t>(Start * 1000);
                ASSERT_EQ(line[i + 1], line[i] + 1) << "a polyline that does not follow the points";
                segment[k] = true;
                if (i + 2 < line.size())
                    corner[k + 1] = true;
            }
    for (int k = 0; k + 1 < Points; ++k)
        ASSERT_TRUE(segment[k]) << "segment " << k << " missing";
    for (int k = 1; k + 1 < Points; ++k)
        ASSERT_TRUE(corner[k]) << "corner " << k << " missing";
}

} // namespace
