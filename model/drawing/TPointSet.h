#pragma once
// The distinct points met among a figure's vertices, numbered in the order they were first met,
// with the last vertex met at each.
//
// Consecutive vertices mostly share a point: the point met last is checked before the index, an
// open-addressing table that takes memory only when it grows.

#include "platform/graphics/TPoint.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TPointSet {
public:
    void Clear();
    // Point p's number, a new one if p was not met yet; vertex k is kept as the last at p unless a
    // later one is known there.
    std::uint32_t Number(TPoint p, std::size_t k);

    std::size_t Size() const { return Points.size(); }
    const std::vector<TPoint>& PointList() const { return Points; }
    const std::vector<std::size_t>& LastAtPoint() const { return LastAt; }

private:
    struct TSlot {
        std::uint64_t Key;
        std::uint32_t Number; // NoNumber: the slot is free
    };
    static constexpr std::uint32_t NoNumber = UINT32_MAX;

    std::uint32_t Find(TPoint p);
    void Grow();

    std::vector<TPoint> Points;
    std::vector<std::size_t> LastAt;
    std::vector<TSlot> Index; // a power of two of slots, at most half of them used
    std::uint32_t Previous = NoNumber;
};
