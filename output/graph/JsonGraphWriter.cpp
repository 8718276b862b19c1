// The node-link JSON of networkx (networkx.node_link_graph reads it): "graph" holds the graph's
// attributes, "nodes" the nodes with their id, "links" the edges by source and target.

#include "GraphWriters.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"

void WriteNodeLinkJson(const TZarel& model, TTextSink& out)
{
    out << "{\"directed\": false, \"multigraph\": false,\n"
        << " \"graph\": {\"n\": " << model.N() << ", \"step\": \"" << model.StepName()
        << "\", \"width\": " << model.Bitmap().Width() << ", \"height\": " << model.Bitmap().Height() << "},\n"
        << " \"nodes\": [";
    const char* separator = "\n  ";
    ForEachGraphNode(model, [&](const TGraphNode& node) {
        out << separator << "{\"id\": " << node.Index << ", \"label\": \"" << node.Label << "\", \"angle\": "
            << node.Angle << ", \"x\": " << node.Pixel.X << ", \"y\": " << node.Pixel.Y << "}";
        separator = ",\n  ";
    });
    out << "],\n \"links\": [";
    separator = "\n  ";
    ForEachGraphEdge(model.Vertices(), [&](std::size_t source, std::int32_t target) {
        out << separator << "{\"source\": " << source << ", \"target\": " << static_cast<std::int64_t>(target) << "}";
        separator = ",\n  ";
    });
    out << "]}\n";
}
