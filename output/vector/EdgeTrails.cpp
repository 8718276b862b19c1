#include "EdgeTrails.h"

#include "platform/system/Errors.h"

namespace {

// Every edge seen from both of its ends, vertex by vertex.
struct TAdjacency {
    std::vector<std::size_t> First;         // vertex k's ends are Neighbour[First[k]] .. [First[k + 1] - 1]
    std::vector<std::uint32_t> Neighbour;
    std::vector<std::uint32_t> Edge;        // the edge's number, for marking it used
};

using TKeep = std::function<bool(std::size_t from, std::size_t to)>;

TAdjacency BuildAdjacency(const TFigure& figure, const TKeep& keep)
{
    const std::size_t count = figure.Count();
    TAdjacency adjacency;
    adjacency.First.assign(count + 1, 0);
    for (std::size_t k = 0; k < count; ++k)
        for (const std::int32_t e : figure.Edges(k)) {
            if (e < 0 || static_cast<std::size_t>(e) >= count)
                throw EListError();
            if (keep && !keep(k, static_cast<std::size_t>(e)))
                continue;
            ++adjacency.First[k + 1];
            ++adjacency.First[static_cast<std::size_t>(e) + 1];
        }
    for (std::size_t k = 0; k < count; ++k)
        adjacency.First[k + 1] += adjacency.First[k];
    adjacency.Neighbour.resize(adjacency.First[count]);
    adjacency.Edge.resize(adjacency.First[count]);
    std::vector<std::size_t> fill(adjacency.First.begin(), adjacency.First.end() - 1);
    std::uint32_t edge = 0;
    for (std::size_t k = 0; k < count; ++k)
        for (const std::int32_t e : figure.Edges(k)) {
            const auto other = static_cast<std::size_t>(e);
            if (keep && !keep(k, other))
                continue;
            adjacency.Neighbour[fill[k]] = static_cast<std::uint32_t>(other);
            adjacency.Edge[fill[k]++] = edge;
            adjacency.Neighbour[fill[other]] = static_cast<std::uint32_t>(k);
            adjacency.Edge[fill[other]++] = edge++;
        }
    return adjacency;
}

} // namespace

TEdgeTrails EdgeTrails(const TFigure& figure)
{
    return EdgeTrails(figure, {});
}

TEdgeTrails EdgeTrails(const TFigure& figure, const TKeep& keep)
{
    const TAdjacency adjacency = BuildAdjacency(figure, keep);
    const std::size_t count = figure.Count();
    std::vector<bool> used(adjacency.Edge.size() / 2, false);
    std::vector<std::size_t> next(adjacency.First.begin(), adjacency.First.end() - 1); // first end not yet tried
    // The unused edges left at a vertex, by its end of each.
    std::vector<std::size_t> left(count);
    for (std::size_t k = 0; k < count; ++k)
        left[k] = adjacency.First[k + 1] - adjacency.First[k];

    TEdgeTrails trails;
    auto walkFrom = [&](std::size_t start) {
        trails.Starts.push_back(trails.Vertices.size());
        trails.Vertices.push_back(static_cast<std::uint32_t>(start));
        for (std::size_t at = start; left[at] != 0;) {
            while (used[adjacency.Edge[next[at]]])
                ++next[at];
            const std::size_t end = next[at]++;
            used[adjacency.Edge[end]] = true;
            const std::size_t to = adjacency.Neighbour[end];
            --left[at];
            --left[to];
            trails.Vertices.push_back(static_cast<std::uint32_t>(to));
            at = to;
        }
    };
    // A walk from a vertex with an odd number of unused edges ends at another such vertex, so
    // starting at those first keeps the trails few; what is left then consists of closed walks.
    for (std::size_t k = 0; k < count; ++k)
        if (left[k] % 2 == 1)
            walkFrom(k);
    for (std::size_t k = 0; k < count; ++k)
        while (left[k] != 0)
            walkFrom(k);
    trails.Starts.push_back(trails.Vertices.size());
    return trails;
}
