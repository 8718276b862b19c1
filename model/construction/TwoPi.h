#pragma once
// 2pi rounded to the 64-bit significand of x86-64 long double: the constant a Reflect mirrors
// angles with and the picture turns angles into pixels with. Both must use this same value.

inline constexpr long double TwoPiExtended = 6.283185307179586477L;
