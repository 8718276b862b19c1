#include "TStepMotion.h"

#include <cassert>

TStepMotion::TStepMotion(const TFigure& after, TStep step) : Step(step), Count(after.Count())
{
}

bool TStepMotion::Moves() const
{
    switch (Step) {
    case TStep::Scale:
    case TStep::Reflect:
        return true;
    case TStep::Connect:
        // One vertex has no partner: nothing was added.
        return Count / 2 > 0;
    case TStep::Complete:
        break;
    }
    return false;
}

std::size_t TStepMotion::BytesToHold() const
{
    switch (Step) {
    case TStep::Scale: return Count * sizeof(double);
    case TStep::Connect: return Count * sizeof(std::uint32_t);
    case TStep::Reflect:
    case TStep::Complete: break;
    }
    return 0;
}

TGraphPainter::TMotion TStepMotion::At(const TFigure& after, double t)
{
    assert(after.Count() == Count);
    const std::span<const double> angles{after.Angles(), Count};
    switch (Step) {
    case TStep::Scale: {
        // From the angle before, twice the angle now (halving is exact), to the angle now.
        Angles.resize(Count);
        for (std::size_t k = 0; k < Count; ++k) {
            const double start = 2 * angles[k];
            Angles[k] = start + t * (angles[k] - start);
        }
        return {Angles, {}, t, {}};
    }
    case TStep::Reflect:
        // The old half stays; the new half turns like a page on the mirror axis, from over the
        // vertices it copies (the lower half mirrored up) through the axis to its own places.
        return {angles, {}, t, {Count / 2, 2 * t - 1}};
    case TStep::Connect: {
        // The first half's lists gained their partner last.
        Entries.resize(Count);
        for (std::size_t k = 0; k < Count; ++k)
            Entries[k] = static_cast<std::uint32_t>(after.Edges(k).size() - (k < Count / 2 ? 1 : 0));
        return {angles, Entries, t, {}};
    }
    case TStep::Complete:
        break;
    }
    return {angles, {}, t, {}};
}
