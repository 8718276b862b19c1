#pragma once
// The name of a picture file: "Zarel", the dimension with at least two digits, and an ending
// chosen by the last construction step. The name has no folder part.

#include <cstdint>
#include <string>

// A step name other than "Complete", "Scale", "Reflect" or "Connect" (case included) gives a
// name that ends after the digits.
std::string PictureFileName(std::int32_t n, const std::string& stepName);
