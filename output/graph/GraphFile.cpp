/*
 * Picks a graph format by a path's extension and writes the model's graph in it through a text
 * sink. The format lookup and the joined list of extensions read the same table, so a new row
 * reaches both. The node walk hands each vertex's label, angle and pixel to a visitor, in index
 * order.
 */
#include "GraphFile.h"

#include "GraphWriters.h"
#include "model/drawing/TPlotEvaluator.h"
#include "model/TZarel.h"
#include "platform/files/FileExtension.h"

#include <array>
#include <string>

namespace {

struct TGraphExtension {
    std::string_view Extension;
    TGraphFormat Format;
};

constexpr std::array<TGraphExtension, 3> Extensions = {{
    {".graphml", TGraphFormat::GraphMl},
    {".dot", TGraphFormat::Dot},
    {".json", TGraphFormat::Json},
}};

} // namespace

std::string GraphExtensionList(std::string_view separator, std::string_view last)
{
    std::string list;
    for (std::size_t i = 0; i < Extensions.size(); ++i) {
        // With ", " and " or " the list reads ".graphml, .dot or .json".
        if (i > 0)
            list += i + 1 == Extensions.size() ? last : separator;
        list += Extensions[i].Extension;
    }
    return list;
}

std::optional<TGraphFormat> GraphFormatOfPath(std::string_view path)
{
    for (const TGraphExtension& e : Extensions) {
        if (HasExtension(path, e.Extension))
            return e.Format;
    }
    return std::nullopt;
}

void ForEachGraphNode(const TZarel& model, const std::function<void(const TGraphNode&)>& visit)
{
    const TFigure& figure = model.Vertices();
    // The picture's own rule for a vertex's pixel.
    const TPlotEvaluator pixels(TEllipse{model.CenterX(), model.CenterY(), model.RadiusX(), model.RadiusY()});
    // One node serves the whole walk and is overwritten for the next vertex, so a visitor must
    // copy what it keeps.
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
    // The cases break rather than return so that this runs after whichever writer was chosen.
    out.Flush();
}
