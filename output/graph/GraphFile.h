#pragma once
// The figure as a graph file for graph tools: GraphML, Graphviz DOT, or the node-link JSON that
// networkx reads. Each vertex is a node whose id is its index, with its label, its angle and its
// pixel in the picture (x to the right, y downwards) as attributes; each edge entry is one
// undirected edge whose source is the vertex that holds the entry. The graph carries n, the last
// step's name and the picture's size. The text goes to the sink as it is made: a figure of
// millions of edges is never held as one string.

#include "platform/files/TByteSink.h"

#include <optional>
#include <string>
#include <string_view>

class TZarel;

enum class TGraphFormat { GraphMl, Dot, Json };

// The format named by the path's extension (".graphml", ".dot", ".json", letter case ignored).
std::optional<TGraphFormat> GraphFormatOfPath(std::string_view path);
// The extensions joined for messages: ".graphml, .dot or .json" with ", " and " or ", or
// ".graphml|.dot|.json" with "|" and "|".
std::string GraphExtensionList(std::string_view separator = ", ", std::string_view last = " or ");

// Raises what the sink raises.
void WriteGraph(const TZarel& model, TGraphFormat format, TByteSink& sink);
