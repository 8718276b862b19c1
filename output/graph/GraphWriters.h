#pragma once
// What the graph formats share: the walk over the figure's nodes and edges, and one writer per
// format.

#include "model/construction/TFigure.h"
#include "platform/files/TTextSink.h"
#include "platform/graphics/TPoint.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class TZarel;

struct TGraphNode {
    std::size_t Index = 0;
    std::string Label;
    double Angle = 0;
    TPoint Pixel; // where the picture draws the vertex
};

// Every vertex in index order.
void ForEachGraphNode(const TZarel& model, const std::function<void(const TGraphNode&)>& visit);

// Every edge entry: source the vertex that holds it, target the vertex it names; in list order.
// A template: a large figure has tens of millions of entries.
template <typename TVisit>
void ForEachGraphEdge(const TFigure& figure, TVisit visit)
{
    for (std::size_t k = 0; k < figure.Count(); ++k) {
        for (const std::int32_t target : figure.Edges(k))
            visit(k, target);
    }
}

// Labels are made of "0" and "1" and step names of letters: no text needs escaping.
void WriteGraphMl(const TZarel& model, TTextSink& out);
void WriteDot(const TZarel& model, TTextSink& out);
void WriteNodeLinkJson(const TZarel& model, TTextSink& out);
