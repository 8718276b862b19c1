#pragma once
// The name of a picture file: "Zarel", the dimension with at least two digits, a letter for the
// last construction step (none after "Complete") and the format's extension. No folder part.

#include "model/ConstructionCycle.h"
#include "output/PictureFormat.h"

#include <cstdint>
#include <string>

std::string PictureFileName(std::int32_t n, TStep lastStep, TPictureFormat format = TPictureFormat::Bmp);
