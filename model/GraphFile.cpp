/*
 * Picks a graph format from a path's ending, walks a figure's vertices for a visitor, and hands a
 * model to the writer of a given format. Choosing and writing are separate, so a caller can reject
 * a path before it opens a sink.
 */
#include "GraphFile.h"

#include "GraphWriters.h"
#include "TPlotEvaluator.h"
#include "TZarel.h"

#include <algorithm>
#include <array>
#include <cctype>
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

bool EndsWithIgnoringCase(std::string_view text, std::string_view end)
{
    // A text shorter than the ending would put the start iterator below before the text's
    // beginning.
    if (text.size() < end.size())
        return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

} // namespace

const char* const GraphExtensionList = ".graphml, .dot or .json";

std::optional<TGraphFormat> GraphFormatOfPath(std::string_view path)
{
    // "a.JSON" gives Json; "a.json.bak" matches no entry and gives nullopt.
    for (const TGraphExtension& e : Extensions) {
        if (EndsWithIgnoringCase(path, e.Extension))
            return e.Format;
    }
    return std::nullopt;
}

void ForEachGraphNode(const TZarel& model, const std::function<void(const TGraphNode&)>& visit)
{
    const TFigure& figure = model.Vertices();
    // The picture's own rule for a vertex's pixel.
    const TPlotEvaluator pixels(TEllipse{model.CenterX(), model.CenterY(), model.RadiusX(), model.RadiusY()});
    // One node serves all visits and is overwritten each time, so a visitor must copy what it
    // wants to keep.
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
    // Reached only when the writer returns normally; an exception skips it.
    out.Flush();
}
