#pragma once
// File name extensions as the program reads them: letter case ignored, so "Q.GIF" is a GIF.

#include <string_view>

// Whether the path ends with the extension (given with its dot).
bool HasExtension(std::string_view path, std::string_view extension);
