#pragma once
// Encodes a picture as a PNG file with exactly its pixels. A picture of black and white alone
// becomes a one-bit grey image, one of at most 256 colours a palette image of the fewest bits
// that hold them, anything else 8-bit RGB. The file states 96 pixels per inch.

#include <cstdint>
#include <vector>

class TBitmap;

// Raises EStreamError when memory for the encoded file cannot be had, EEncodeError for a picture
// of zero width or height, which PNG cannot hold.
std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap);
