#pragma once
// Doubles as text in the C locale, for standard libraries whose std::to_chars takes no double
// (the WebAssembly build's): the same characters std::to_chars writes. The digits are the fewest
// that read back as the same double, the closest such to it.

#include <string>

// As std::to_chars(first, last, value): fixed or scientific notation, whichever is shorter, fixed
// on a tie ("0.001", "1e-05", "1.5e+300"); a whole number in fixed notation has all its digits
// exact.
std::string ShortestDecimal(double value);

// As std::to_chars(first, last, value, std::chars_format::fixed): no exponent ("0.00001").
std::string PlainDecimal(double value);
