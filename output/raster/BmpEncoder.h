#pragma once
// Encodes a picture as an uncompressed 24-bit Windows BMP file: 14-byte file header, 40-byte
// information header, then the rows bottom-up, blue-green-red, each padded to 4 bytes with 0.

#include "platform/system/TUnsetAllocator.h"

#include <cstdint>
#include <vector>

class TBitmap;

// The encoded file; its block is not zeroed first, every byte is written by the encoder.
using TBmpFile = std::vector<std::uint8_t, TUnsetAllocator<std::uint8_t>>;

// Raises EStreamError when memory for the encoded file cannot be had.
TBmpFile EncodeBmp(const TBitmap& bitmap);
