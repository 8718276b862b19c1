#include "TStepMotion.h"

#include <cassert>

TStepMotion::TStepMotion(const TFigure& before)
    : Start(before.Angles(), before.Angles() + before.Count()), Settled(before.Count())
{
    for (std::size_t k = 0; k < before.Count(); ++k)
        Settled[k] = static_cast<std::uint32_t>(before.Edges(k).size());
}

bool TStepMotion::Moves(const TFigure& after) const
{
    if (after.Count() != Start.size())
        return true;
    for (std::size_t k = 0; k < Start.size(); ++k) {
        if (after.Angle(k) != Start[k] || after.Edges(k).size() != Settled[k])
            return true;
    }
    return false;
}

TGraphPainter::TMotion TStepMotion::At(const TFigure& after, double t)
{
    const std::size_t count = after.Count();
    assert(count >= Start.size());
    Angles.resize(count);
    Entries.assign(count, 0);
    bool growing = false;
    for (std::size_t k = 0; k < count; ++k) {
        // A new vertex keeps its own angle: the fold alone moves it.
        Angles[k] = k < Start.size() ? Start[k] + t * (after.Angle(k) - Start[k]) : after.Angle(k);
        Entries[k] = k < Settled.size() ? Settled[k] : static_cast<std::uint32_t>(after.Edges(k).size());
        growing = growing || Entries[k] < after.Edges(k).size();
    }
    TGraphPainter::TMotion motion{Angles, {}, t, {}};
    if (growing)
        motion.SettledEntries = Entries;
    // The new half turns like a page on the mirror axis, from over the vertices it copies (the
    // lower half mirrored up) through the axis to its own places.
    if (count > Start.size())
        motion.Fold = {Start.size(), 2 * t - 1};
    return motion;
}
