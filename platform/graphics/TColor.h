/*
 * Packs 8-bit channels into one integer and splits them again; bits 24-31 are ignored on reading.
 */
#pragma once
// Colours as 0x00RRGGBB: red in bits 16-23, green in 8-15, blue in 0-7.

#include <cstdint>

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

constexpr std::uint8_t RedOf(TColor c) { return static_cast<std::uint8_t>(c >> 16); }
// The cast drops the red left above: 0x123456 >> 8 is 0x1234, giving 0x34.
constexpr std::uint8_t GreenOf(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(TColor c) { return static_cast<std::uint8_t>(c); }
constexpr TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return (TColor(r) << 16) | (TColor(g) << 8) | b; }
