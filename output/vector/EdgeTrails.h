#pragma once
// The figure's edges as trails: walks that go along edges one after the other and use every
// edge exactly once. A vector picture draws each trail as one polyline, so a vertex inside a
// trail is written once for two edges instead of twice; the hypercube's trails are long (every
// vertex of an even dimension has even degree).

#include "model/construction/TFigure.h"

#include <cstdint>
#include <functional>
#include <vector>

struct TEdgeTrails {
    // The trails' vertices one after another; trail t is Vertices[Starts[t]] .. Vertices[Starts[t + 1] - 1].
    std::vector<std::uint32_t> Vertices;
    std::vector<std::size_t> Starts; // one more than there are trails
};

// Raises EListError for an edge entry that names no vertex.
TEdgeTrails EdgeTrails(const TFigure& figure);
// The trails of the edges that keep(from, to) takes, for the entry `to` in vertex from's list.
TEdgeTrails EdgeTrails(const TFigure& figure, const std::function<bool(std::size_t from, std::size_t to)>& keep);
