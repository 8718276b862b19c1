#pragma once
// Doubles as text exactly as std::to_chars writes them, in the C locale whatever the process's:
// the shortest text that reads back as the same double (if several, the nearest to it), and
// where the standard library has no floating-point to_chars (libc++ before 14, the one the
// browser build uses among them), the same text worked out with printf and strtod.

#include <charconv>

// Fixed or exponent notation, whichever is shorter, fixed on a tie: 0.5, 1e-05, 1e+23.
std::to_chars_result ShortestToChars(char* first, char* last, double value);
// Fixed notation only: 0.00001; a whole number in all its digits, 99999999999999991611392.
std::to_chars_result ShortestFixedToChars(char* first, char* last, double value);

// The printf and strtod way of both, declared for the tests that hold it to std::to_chars.
std::to_chars_result ShortestToCharsByPrintf(char* first, char* last, double value, bool fixed);
