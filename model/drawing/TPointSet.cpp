/*
 * Maps points to dense numbers through a linear-probing hash table. Number reuses the previous
 * answer when the point repeats and otherwise asks Find, which appends an unmet point to Points
 * and LastAt together, so one number indexes both. Grow rebuilds the table from Points alone,
 * leaving the numbers unchanged.
 */
#include "TPointSet.h"

#include <algorithm>

namespace {

constexpr std::size_t FirstIndexSize = 64;

std::uint64_t PointKey(TPoint p)
{
    // Without the 32-bit cast a negative Y would sign-extend over X's half; (1, -1) gives
    // 0x00000001FFFFFFFF.
    return (std::uint64_t{static_cast<std::uint32_t>(p.X)} << 32) | static_cast<std::uint32_t>(p.Y);
}

// Spreads the key's bits over the slot number (the high half of a Fibonacci product).
std::size_t SlotOf(std::uint64_t key, std::size_t mask)
{
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

} // namespace

void TPointSet::Clear()
{
    Points.clear();
    LastAt.clear();
    std::fill(Index.begin(), Index.end(), TSlot{0, NoNumber});
    Previous = NoNumber;
}

std::uint32_t TPointSet::Number(TPoint p, std::size_t k)
{
    const std::uint32_t number = Previous != NoNumber && Points[Previous] == p ? Previous : Find(p);
    LastAt[number] = std::max(LastAt[number], k);
    Previous = number;
    return number;
}

// The point's number, a new one (with vertex 0 as its last) if it has none.
std::uint32_t TPointSet::Find(TPoint p)
{
    // Keeping half the slots free guarantees that the probe below ends; with 64 slots, a call that
    // finds 32 points held doubles them first.
    if (2 * (Points.size() + 1) > Index.size())
        Grow();
    const std::uint64_t key = PointKey(p);
    const std::size_t mask = Index.size() - 1;
    for (std::size_t slot = SlotOf(key, mask);; slot = (slot + 1) & mask) {
        TSlot& s = Index[slot];
        if (s.Number == NoNumber) {
            s = {key, static_cast<std::uint32_t>(Points.size())};
            Points.push_back(p);
            LastAt.push_back(0);
            return s.Number;
        }
        if (s.Key == key)
            return s.Number;
    }
}

void TPointSet::Grow()
{
    const std::size_t size = std::max(FirstIndexSize, 2 * Index.size());
    Index.assign(size, TSlot{0, NoNumber});
    const std::size_t mask = size - 1;
    for (std::size_t number = 0; number < Points.size(); ++number) {
        const std::uint64_t key = PointKey(Points[number]);
        std::size_t slot = SlotOf(key, mask);
        // The points are distinct, so the first free slot is taken without comparing keys.
        while (Index[slot].Number != NoNumber)
            slot = (slot + 1) & mask;
        Index[slot] = {key, static_cast<std::uint32_t>(number)};
    }
}
