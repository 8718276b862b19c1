#pragma once
// Encodes a picture as an uncompressed 24-bit Windows BMP file: 14-byte file header, 40-byte
// information header, then the rows bottom-up, blue-green-red, each padded to 4 bytes with 0.

#include <cstdint>
#include <vector>

class TBitmap;

// Raises EStreamError when memory for the encoded file cannot be had.
std::vector<std::uint8_t> EncodeBmp(const TBitmap& bitmap);
