// GraphML (graphml.graphdrawing.org): typed keys for the attributes, then the nodes and edges.

#include "GraphWriters.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"

// Streams the figure into the sink as one GraphML document, in a single forward pass: key
// declarations, the graph's own values, a node per vertex, then an edge per edge entry. The ids of
// the keys declared at the top are what the later data elements refer to, so a key and its uses
// have to change together. Nodes and edges come from the walks shared by the graph formats, which
// fix their order.
void WriteGraphMl(const TZarel& model, TTextSink& out)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\"\n"
           "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
           "    xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns "
           "http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n"
           "  <key id=\"n\" for=\"graph\" attr.name=\"n\" attr.type=\"int\"/>\n"
           "  <key id=\"step\" for=\"graph\" attr.name=\"step\" attr.type=\"string\"/>\n"
           "  <key id=\"width\" for=\"graph\" attr.name=\"width\" attr.type=\"int\"/>\n"
           "  <key id=\"height\" for=\"graph\" attr.name=\"height\" attr.type=\"int\"/>\n"
           "  <key id=\"label\" for=\"node\" attr.name=\"label\" attr.type=\"string\"/>\n"
           "  <key id=\"angle\" for=\"node\" attr.name=\"angle\" attr.type=\"double\"/>\n"
           "  <key id=\"x\" for=\"node\" attr.name=\"x\" attr.type=\"int\"/>\n"
           "  <key id=\"y\" for=\"node\" attr.name=\"y\" attr.type=\"int\"/>\n"
           "  <graph id=\"Zarel\" edgedefault=\"undirected\">\n"
        << "    <data key=\"n\">" << model.N() << "</data>\n"
        << "    <data key=\"step\">" << model.StepName() << "</data>\n"
        << "    <data key=\"width\">" << model.Bitmap().Width() << "</data>\n"
        << "    <data key=\"height\">" << model.Bitmap().Height() << "</data>\n";
    // A node's id is its bare index, the same number the edge walk passes as source and target, so
    // edges refer to nodes without any lookup.
    ForEachGraphNode(model, [&](const TGraphNode& node) {
        out << "    <node id=\"" << node.Index << "\">";
        // The empty label (n = 0) is left out: readers take an empty element for a missing one.
        if (!node.Label.empty())
            out << "<data key=\"label\">" << node.Label << "</data>";
        out << "<data key=\"angle\">" << node.Angle << "</data><data key=\"x\">" << node.Pixel.X
            << "</data><data key=\"y\">" << node.Pixel.Y << "</data></node>\n";
    });
    // Entries are written as they stand, without removing duplicates: vertex 0 holding target 3
    // gives source 0 and target 3.
    ForEachGraphEdge(model.Vertices(), [&](std::size_t source, std::int32_t target) {
        out << "    <edge source=\"" << source << "\" target=\"" << static_cast<std::int64_t>(target) << "\"/>\n";
    });
    out << "  </graph>\n</graphml>\n";
}
