#pragma once
// What the program itself prints goes through the C library's streams: starting the C++ streams
// would cost every run, and a run that draws prints through the drawing module's own.

#include <cstdio>
#include <string_view>

// Writes the text whole and flushes the stream; false when either fails.
bool WriteAll(std::FILE* stream, std::string_view text);
