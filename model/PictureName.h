#pragma once
// The name of a picture file: "Zarel", the dimension with at least two digits, a letter for the
// last construction step (none after "Complete") and the format's extension. No folder part.

#include "platform/graphics/PictureFormat.h"

#include <cstdint>
#include <string>

// A step name other than "Complete", "Scale", "Reflect" or "Connect" (case included) gives a
// name that ends after the digits, without an extension.
std::string PictureFileName(std::int32_t n, const std::string& stepName, TPictureFormat format = TPictureFormat::Bmp);
