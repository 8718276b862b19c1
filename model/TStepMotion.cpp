/*
 * Keeps the angles and edge entry counts from before a step and blends them with the figure after
 * it into the motion of one frame.
 */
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
        // A new vertex starts where its mirror image, the vertex it copies, stands.
        const double from = k < Start.size() ? Start[k] : Start[count - 1 - k];
        // Growing from 4 vertices to 8, vertex 4 starts at old vertex 3's angle and vertex 7 at
        // old vertex 0's.
        Angles[k] = from + t * (after.Angle(k) - from);
        Entries[k] = k < Settled.size() ? Settled[k] : static_cast<std::uint32_t>(after.Edges(k).size());
        growing = growing || Entries[k] < after.Edges(k).size();
    }
    // The spans point into this object's vectors, so the next call of At overwrites what an
    // earlier motion shows.
    TGraphPainter::TMotion motion{Angles, {}, t};
    if (growing)
        motion.SettledEntries = Entries;
    return motion;
}
