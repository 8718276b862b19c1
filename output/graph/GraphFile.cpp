/*
 * Walks a figure's vertices for the graph writers and hands a model to the writer of the requested
 * format, which calls back into the walk for its nodes.
 */
#include "GraphFile.h"

#include "GraphWriters.h"
#include "model/drawing/TPlotEvaluator.h"
#include "model/TZarel.h"

#include <string>

void ForEachGraphNode(const TZarel& model, const std::function<void(const TGraphNode&)>& visit)
{
    const TFigure& figure = model.Vertices();
    // The picture's own rule for a vertex's pixel.
    const TPlotEvaluator pixels(TEllipse{model.CenterX(), model.CenterY(), model.RadiusX(), model.RadiusY()});
    // One node serves the whole walk: the visitor gets a reference whose contents the next vertex
    // overwrites, so it must copy whatever it keeps.
    TGraphNode node;
    for (std::size_t k = 0; k < figure.Count(); ++k) {
        node.Index = k;
        node.Label = figure.Label(k);
        node.Angle = figure.Angle(k);
        node.Pixel = pixels.Position(node.Angle);
        visit(node);
    }
}

void WriteGraph(const TZarel& model, TGraphFormat format, TByteSink& sink)
{
    TTextSink out(sink);
    switch (format) {
    case TGraphFormat::GraphMl: WriteGraphMl(model, out); break;
    case TGraphFormat::Dot: WriteDot(model, out); break;
    case TGraphFormat::Json: WriteNodeLinkJson(model, out); break;
    }
    out.Flush();
}
