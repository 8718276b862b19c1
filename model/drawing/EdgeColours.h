#pragma once
// Edges coloured by direction: each edge in the colour of the coordinate it changes, numbered
// from 1 for the first coordinate (the labels' last character) to 27, the one the Connect at
// n = 26 adds. The first eight are Paul Tol's "muted" colours, told apart with each kind of
// colour blindness; the rest, distinct from them and from each other, follow Kenneth Kelly's
// colours of greatest contrast. None is the paper's white or black, the colour of the marks under
// the edges: a pixel's colour tells which of the colours, if any, is on it.

#include "platform/graphics/TColor.h"

#include <algorithm>
#include <array>
#include <cstdint>

inline constexpr std::array<TColor, 27> EdgeColours = {
    0x332288, 0xCC6677, 0x117733, 0x882255, 0x44AA99, 0xDDCC77, 0x88CCEE, 0x999933, // told apart
    0xAA4499, 0xFF6800, 0x232C16, 0x00538A, 0xFFB300, 0xC10020, 0x817066, 0xFF7A5C, 0x593315,
    0x7F180D, 0x53377A, 0x93AA00, 0xB32851, 0xFF8E00, 0xCEA262, 0xF13A13, 0x803E75, 0xF4C800,
    0xA6BDD7,
};

// Where lines of two colours meet, the later coordinate's lies on top. The ink of a direction is
// its place in the colours from 1; a direction past the last (only steps out of the cycle reach
// one) takes the last colour.
constexpr std::uint8_t EdgeInk(int direction)
{
    return static_cast<std::uint8_t>(std::clamp(direction, 1, static_cast<int>(EdgeColours.size())));
}

constexpr TColor EdgeColour(int direction)
{
    return EdgeColours[EdgeInk(direction) - 1];
}
