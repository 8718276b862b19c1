// Graphviz DOT. Each node's pos is its pixel in points with y turned upwards (height - y),
// pinned ("!"), so that "neato -n2" lays the figure out as the picture does; at the file's 72
// dots per inch a point is a pixel. Nodes are drawn as the picture's 4-pixel white
// circles; a point node shows no label of its own, so the label is shown beside it (xlabel).
// A DOT number has no exponent: the angles of large figures are written in plain decimals.

#include "GraphWriters.h"
#include "model/drawing/PictureLayout.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"

namespace {

// Graphviz measures nodes in inches; at one dot per point a vertex circle is this many across.
constexpr double CircleInches = 2 * DotRadius / PointsPerInch;

} // namespace

void WriteDot(const TZarel& model, TTextSink& out)
{
    const int height = model.Bitmap().Height();
    // The graph's attributes as statements of their own: some readers (pydot) skip a graph [...] list.
    out << "graph Zarel {\n"
        << "  n=" << model.N() << "; step=\"" << model.StepName() << "\"; width=" << model.Bitmap().Width()
        << "; height=" << height << "; dpi=" << TPlainDouble{PointsPerInch} << "; outputorder=edgesfirst;\n"
        << "  node [shape=point, width=" << TPlainDouble{CircleInches} << ", style=filled, fillcolor=white, color=black, "
        << "fontsize=7];\n";
    ForEachGraphNode(model, [&](const TGraphNode& node) {
        out << "  " << node.Index << " [label=\"" << node.Label << "\", xlabel=\"" << node.Label
            << "\", angle=" << TPlainDouble{node.Angle} << ", x=" << node.Pixel.X << ", y=" << node.Pixel.Y << ", pos=\""
            << node.Pixel.X << "," << height - node.Pixel.Y << "!\"];\n";
    });
    // Edges end without ";": pydot 1.4 with pyparsing 3 reads "; newline }" as one more node.
    ForEachGraphEdge(model.Vertices(), [&](std::size_t source, std::int32_t target) {
        out << "  " << source << " -- " << static_cast<std::int64_t>(target) << "\n";
    });
    out << "}\n";
}
