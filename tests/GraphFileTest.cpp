// The graph files read back by the readers graph tools use: nlohmann's JSON parser, libxml2 for
// GraphML and Graphviz's own DOT parser (cgraph).

#include "model/ConstructionCycle.h"
#include "model/TZarel.h"
#include "output/graph/GraphFile.h"
#include "platform/files/TMemorySink.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "support/XmlReader.h"

#include <graphviz/cgraph.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A model on the window's first picture size after the first `steps` steps.
struct TModelAfter {
    // The comma expression sizes Bitmap before Model is built from it. This relies on Bitmap being
    // declared first: members are constructed in order of declaration, so swapping the two would
    // use a bitmap that does not exist yet.
    explicit TModelAfter(std::uint64_t steps) : Model((Bitmap.SetWidth(256), Bitmap.SetHeight(257), Bitmap))
    {
        PerformSteps(Model, steps);
    }
    TBitmap Bitmap;
    TZarel Model;
};

std::string GraphText(const TZarel& model, TGraphFormat format)
{
    TMemorySink sink;
    WriteGraph(model, format, sink);
    return std::string(sink.Bytes().begin(), sink.Bytes().end());
}

// What every format must say of a figure, read back in one common shape.
struct TReadGraph {
    // Values are kept as text because DOT and GraphML deliver text. The JSON reader turns its
    // numbers into strings, so one expected map serves all three formats.
    std::map<std::string, std::string> Attributes; // of the graph
    struct TNode {
        std::string Label;
        double Angle = 0;
        int X = 0;
        int Y = 0;
    };
    // Keyed by the id in the file. A repeated id would overwrite its node, which the tests notice
    // as a wrong count.
    std::map<long, TNode> Nodes;
    std::vector<std::pair<long, long>> Edges; // in file order
};

// Looks up fields with at and converts with get, both of which throw on a missing key or an
// unsuitable type. Malformed text throws from parse, so a bad file fails the test without checks
// here.
TReadGraph ReadJson(const std::string& text)
{
    const nlohmann::json json = nlohmann::json::parse(text);
    TReadGraph graph;
    EXPECT_EQ(json.at("directed"), false);
    EXPECT_EQ(json.at("multigraph"), false);
    graph.Attributes["n"] = std::to_string(json.at("graph").at("n").get<int>());
    graph.Attributes["step"] = json.at("graph").at("step").get<std::string>();
    graph.Attributes["width"] = std::to_string(json.at("graph").at("width").get<int>());
    graph.Attributes["height"] = std::to_string(json.at("graph").at("height").get<int>());
    for (const auto& node : json.at("nodes"))
        graph.Nodes[node.at("id").get<long>()] = {node.at("label").get<std::string>(), node.at("angle").get<double>(),
                                                  node.at("x").get<int>(), node.at("y").get<int>()};
    for (const auto& link : json.at("links"))
        graph.Edges.emplace_back(link.at("source").get<long>(), link.at("target").get<long>());
    return graph;
}

TReadGraph ReadGraphMl(const std::string& text)
{
    TReadGraph graph;
    const TXmlDocument doc = ReadXml(text, "graph.graphml");
    // An ASSERT macro returns without a value and so cannot be used in a function that returns a
    // graph. Hence the EXPECT followed by an early return; ReadDot does the same.
    EXPECT_NE(doc, nullptr);
    if (!doc)
        return graph;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    EXPECT_TRUE(Named(root, "graphml"));
    // Every key is declared with its domain and type.
    std::map<std::string, std::string> keyTypes;
    // Each key is stored under its domain and id: one for "node" with id "x" becomes "node:x".
    // Comparing the complete map afterwards catches extra declarations as well as missing ones.
    for (xmlNode* child = root->children; child; child = child->next) {
        if (Named(child, "key"))
            keyTypes[XmlProperty(child, "for") + ":" + XmlProperty(child, "id")] = XmlProperty(child, "attr.type");
    }
    EXPECT_EQ(keyTypes, (std::map<std::string, std::string>{{"graph:n", "int"}, {"graph:step", "string"},
        {"graph:width", "int"}, {"graph:height", "int"}, {"node:label", "string"}, {"node:angle", "double"},
        {"node:x", "int"}, {"node:y", "int"}}));
    for (xmlNode* g = root->children; g; g = g->next) {
        if (!Named(g, "graph"))
            continue;
        EXPECT_EQ(XmlProperty(g, "edgedefault"), "undirected");
        for (xmlNode* child = g->children; child; child = child->next) {
            if (Named(child, "data")) {
                graph.Attributes[XmlProperty(child, "key")] = XmlText(child);
            } else if (Named(child, "node")) {
                std::map<std::string, std::string> data;
                for (xmlNode* d = child->children; d; d = d->next) {
                    if (Named(d, "data"))
                        data[XmlProperty(d, "key")] = XmlText(d);
                }
                // A node without label data reads as one with an empty label, but a missing angle,
                // x or y makes at throw. Ids must be plain numbers, since stol rejects text that
                // does not begin with one.
                graph.Nodes[std::stol(XmlProperty(child, "id"))] = {data["label"], std::stod(data.at("angle")),
                                                                    std::stoi(data.at("x")), std::stoi(data.at("y"))};
            } else if (Named(child, "edge")) {
                graph.Edges.emplace_back(std::stol(XmlProperty(child, "source")), std::stol(XmlProperty(child, "target")));
            }
        }
    }
    return graph;
}

std::string DotValue(void* object, const char* name)
{
    // agget takes a non-const name, hence the cast, and returns null for an attribute the graph
    // does not declare, from which no std::string may be made. The result is a copy, so it stays
    // valid after agclose.
    const char* value = agget(object, const_cast<char*>(name));
    return value ? value : "";
}

TReadGraph ReadDot(const std::string& text)
{
    TReadGraph graph;
    Agraph_t* g = agmemread(text.c_str());
    EXPECT_NE(g, nullptr);
    if (!g)
        return graph;
    EXPECT_TRUE(agisundirected(g));
    for (const char* name : {"n", "step", "width", "height"})
        graph.Attributes[name] = DotValue(g, name);
    // Read before the nodes because the pos check needs it. Pixel rows count downwards and pos
    // upwards: with height 257, a vertex at pixel (223, 89) must have the pos "223,168!".
    const int height = std::stoi(graph.Attributes["height"]);
    for (Agnode_t* node = agfstnode(g); node; node = agnxtnode(g, node)) {
        TReadGraph::TNode read{DotValue(node, "label"), std::stod(DotValue(node, "angle")), std::stoi(DotValue(node, "x")),
                               std::stoi(DotValue(node, "y"))};
        // Graphviz's pos: the pixel in points, y upwards, pinned.
        EXPECT_EQ(DotValue(node, "pos"), std::to_string(read.X) + "," + std::to_string(height - read.Y) + "!");
        graph.Nodes[std::stol(agnameof(node))] = read;
        // Going through the out-edges alone meets each undirected edge once, from the end written
        // first. Going through all edges of a node would list each edge twice, once from either
        // end.
        for (Agedge_t* edge = agfstout(g, node); edge; edge = agnxtout(g, edge))
            graph.Edges.emplace_back(std::stol(agnameof(agtail(edge))), std::stol(agnameof(aghead(edge))));
    }
    // Frees the names and values cgraph owns; what the result needs has been copied by now.
    agclose(g);
    return graph;
}

TReadGraph Read(TGraphFormat format, const std::string& text)
{
    switch (format) {
    case TGraphFormat::GraphMl: return ReadGraphMl(text);
    case TGraphFormat::Dot: return ReadDot(text);
    // Json leaves the switch for the return below it, so the function ends in a return whatever
    // the value.
    case TGraphFormat::Json: break;
    }
    return ReadJson(text);
}

const TGraphFormat AllFormats[] = {TGraphFormat::GraphMl, TGraphFormat::Dot, TGraphFormat::Json};

// Drops the order and any duplicates, so a test that must rule out doubled edges has to check the
// count as well.
std::set<std::pair<long, long>> EdgeSet(const std::vector<std::pair<long, long>>& edges)
{
    return {edges.begin(), edges.end()};
}

// Counts a sink's writes, keeping none of the bytes.
class TCountingSink : public TByteSink {
public:
    using TByteSink::Write;
    void Write(std::span<const std::uint8_t> bytes) override
    {
        // Total shows how much was written, and Largest whether it came in small pieces.
        Total += bytes.size();
        Largest = std::max(Largest, bytes.size());
    }
    std::size_t Total = 0;
    std::size_t Largest = 0;
};

// Refuses the very first write, so a writer that drops the sink's error is found out at once.
class TFailingSink : public TByteSink {
public:
    using TByteSink::Write;
    void Write(std::span<const std::uint8_t>) override { throw EWriteError(); }
};

} // namespace

TEST(GraphFile, TheThreeCubeInEveryFormat)
{
    // Three full cycles from the single starting vertex give 2^3 = 8 vertices and 3 * 2^2 = 12
    // edges.
    const TModelAfter q3(3 * StepsPerCycle);
    for (const TGraphFormat format : AllFormats) {
        SCOPED_TRACE(static_cast<int>(format));
        const TReadGraph graph = Read(format, GraphText(q3.Model, format));
        EXPECT_EQ(graph.Attributes, (std::map<std::string, std::string>{
                                        {"n", "3"}, {"step", "Complete"}, {"width", "256"}, {"height", "257"}}));
        ASSERT_EQ(graph.Nodes.size(), 8u);
        EXPECT_EQ(graph.Edges.size(), 12u);
        // The picture's own values: vertex 0 at pi/8, pixel (223, 89); vertex 5, 111, at (89, 223).
        const TReadGraph::TNode& first = graph.Nodes.at(0);
        EXPECT_EQ(first.Label, "000");
        // Compared exactly, not within a tolerance: the written digits must give back the very
        // same double. The next check, against the formula, allows for rounding in the
        // calculation.
        EXPECT_EQ(first.Angle, q3.Model.Vertices().Angle(0));
        EXPECT_NEAR(first.Angle, M_PI / 8, 1e-15);
        EXPECT_EQ(std::make_pair(first.X, first.Y), std::make_pair(223, 89));
        // A vertex number is its place round the circle, not its label read in binary. Labels
        // follow the reflected order 000, 001, 011, 010, 110, 111, so number 5 is 111 and not 101.
        EXPECT_EQ(graph.Nodes.at(5).Label, "111");
        EXPECT_EQ(std::make_pair(graph.Nodes.at(5).X, graph.Nodes.at(5).Y), std::make_pair(89, 223));
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ(graph.Nodes.at(static_cast<long>(k)).Angle, q3.Model.Vertices().Angle(k)) << k;
        // Each entry once, its source the vertex that holds it, in list order (Graphviz's parser
        // hands out edges in an order of its own).
        const std::vector<std::pair<long, long>> entries = {{0, 1}, {0, 3}, {0, 7}, {1, 2}, {1, 6}, {2, 5},
                                                            {3, 2}, {3, 4}, {4, 5}, {6, 5}, {7, 6}, {7, 4}};
        // The count of 12 was checked above, so equal sets also mean that no edge is doubled. The
        // direction still counts: an edge written as (2, 3) would not match (3, 2).
        if (format == TGraphFormat::Dot)
            EXPECT_EQ(EdgeSet(graph.Edges), EdgeSet(entries));
        else
            EXPECT_EQ(graph.Edges, entries);
        // Joined exactly when the labels differ in one character.
        for (const auto& [source, target] : graph.Edges) {
            const std::string& a = graph.Nodes.at(source).Label;
            const std::string& b = graph.Nodes.at(target).Label;
            // Adds 1 for each position where the characters differ: 010 and 110 give 1 + 0 + 0 =
            // 1. The second label is read for the length of the first, so both need the same
            // length.
            EXPECT_EQ(std::inner_product(a.begin(), a.end(), b.begin(), 0, std::plus<>(), std::not_equal_to<>()), 1)
                << a << " " << b;
        }
    }
}

TEST(GraphFile, HalfwayThroughACycle)
{
    // A cycle has four steps, so the square is complete after 8, and steps 9 to 11 lie inside the
    // third cycle. Connect adds one edge for each of the four mirrored pairs, 8 + 4 = 12.
    struct TCase {
        std::uint64_t Steps;
        const char* Step;
        std::size_t Nodes;
        std::size_t Edges;
    };
    // From the square: after Reflect two squares without the joining edges, after Connect the
    // 3-cube's edges on labels not yet prefixed.
    const TCase cases[] = {{9, "Scale", 4, 4}, {10, "Reflect", 8, 8}, {11, "Connect", 8, 12}};
    for (const TCase& c : cases) {
        const TModelAfter model(c.Steps);
        for (const TGraphFormat format : AllFormats) {
            SCOPED_TRACE(std::string(c.Step) + " " + std::to_string(static_cast<int>(format)));
            const TReadGraph graph = Read(format, GraphText(model.Model, format));
            // n still names the last finished cube, even where the figure already has 8 vertices;
            // it becomes 3 only when the cycle completes.
            EXPECT_EQ(graph.Attributes.at("n"), "2");
            EXPECT_EQ(graph.Attributes.at("step"), c.Step);
            EXPECT_EQ(graph.Nodes.size(), c.Nodes);
            EXPECT_EQ(graph.Edges.size(), c.Edges);
            // Before Reflect there is no vertex 4, and looking it up would throw.
            if (c.Nodes == 8) {
                // Vertex 4 mirrors vertex 3 and carries its label.
                EXPECT_EQ(graph.Nodes.at(4).Label, graph.Nodes.at(3).Label);
                // Vertices 3 and 4 are a mirrored pair, so the edge between them is one that
                // Connect adds. The pair is looked up with 3 as its source, the vertex that holds
                // the entry.
                const bool joined = EdgeSet(graph.Edges).count({3, 4}) == 1;
                EXPECT_EQ(joined, c.Edges == 12);
            }
        }
    }
}

TEST(GraphFile, TheFirstFigureHasOneNodeWithAnEmptyLabel)
{
    const TModelAfter start(0);
    for (const TGraphFormat format : AllFormats) {
        const TReadGraph graph = Read(format, GraphText(start.Model, format));
        ASSERT_EQ(graph.Nodes.size(), 1u);
        EXPECT_EQ(graph.Nodes.at(0).Label, "");
        // The first angle of the n-cube is pi / 2^n, which for n = 0 is pi itself; the text must
        // give back that double exactly.
        EXPECT_EQ(graph.Nodes.at(0).Angle, M_PI);
        EXPECT_TRUE(graph.Edges.empty());
    }
}

TEST(GraphFile, ALargeFigureGoesOutInPiecesNotAsOneString)
{
    const TModelAfter q12(12 * StepsPerCycle);
    for (const TGraphFormat format : AllFormats) {
        TCountingSink sink;
        WriteGraph(q12.Model, format, sink);
        // GraphText writes the same model once more into memory. Equal sizes show that writing in
        // pieces to the counting sink lost nothing.
        EXPECT_EQ(sink.Total, GraphText(q12.Model, format).size());
        // 4096 nodes and 24576 edges make a megabyte or so; no write holds more than the buffer.
        EXPECT_GT(sink.Total, 500'000u);
        EXPECT_LE(sink.Largest, 65'536u);
    }
}

// From n = 15 on the smallest angles are below 1e-4, whose shortest form has an exponent, which
// DOT does not allow in a number: every reader must still get every angle back exactly.
TEST(GraphFile, TheFifteenCubeReadsBackExactlyInEveryFormat)
{
    const TModelAfter q15(15 * StepsPerCycle);
    const TFigure& figure = q15.Model.Vertices();
    // Confirms what the test rests on: pi / 2^15 is about 9.6e-5, while pi / 2^14 is still about
    // 1.9e-4. If the angles changed, the test would stop here rather than pass without meeting an
    // exponent.
    ASSERT_LT(figure.Angle(0), 1e-4);
    for (const TGraphFormat format : AllFormats) {
        SCOPED_TRACE(static_cast<int>(format));
        const TReadGraph graph = Read(format, GraphText(q15.Model, format));
        // Must hold before the loop, which looks up every vertex number with at.
        ASSERT_EQ(graph.Nodes.size(), figure.Count());
        EXPECT_EQ(graph.Edges.size(), figure.EdgeEntryCount());
        // Mismatches are counted and reported once, since a check for each of the 32768 nodes
        // could flood the output. A node with both its angle and its label wrong counts as one.
        std::size_t wrong = 0;
        for (std::size_t k = 0; k < figure.Count(); ++k) {
            const TReadGraph::TNode& node = graph.Nodes.at(static_cast<long>(k));
            wrong += node.Angle != figure.Angle(k) || node.Label != figure.Label(k);
        }
        EXPECT_EQ(wrong, 0u) << "nodes whose angle or label did not read back as written";
    }
}

TEST(GraphFile, TheSinksFailureTravelsOut)
{
    // A square makes a short text that a buffer could hold entirely, so the error may come only
    // when the rest is passed on at the end; it must still reach the caller.
    const TModelAfter q2(2 * StepsPerCycle);
    TFailingSink sink;
    for (const TGraphFormat format : AllFormats)
        EXPECT_THROW(WriteGraph(q2.Model, format, sink), EWriteError);
}

TEST(GraphFile, TheExtensionNamesTheFormat)
{
    // Only the last extension counts, in upper or lower case. A dot in a directory name does not
    // matter, "q.json.txt" is not JSON, and a bare "dot" is a file name without an extension.
    const std::pair<const char*, std::optional<TGraphFormat>> cases[] = {
        {"q.graphml", TGraphFormat::GraphMl}, {"dir/Q.GraphML", TGraphFormat::GraphMl}, {"q.dot", TGraphFormat::Dot},
        {"q.DOT", TGraphFormat::Dot}, {"a.b/q.json", TGraphFormat::Json}, {"q.gml", std::nullopt},
        {"q.json.txt", std::nullopt}, {"dot", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [path, format] : cases)
        EXPECT_EQ(GraphFormatOfPath(path), format) << path;
}
