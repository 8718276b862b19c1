#pragma once
// Writes a file without ever destroying the previous one: the bytes go to a temporary file in
// the same folder, which replaces the old file only once it is complete.

#include <cstdint>
#include <span>
#include <string>

// Raises EFCreateError(fileName) when the file cannot be created (an unwritable folder, a file
// of that name whose owner has no write permission), EWriteError when a write falls short.
// In every failure the old file is left as it was and no temporary file remains.
void WriteFileReplacing(const std::string& fileName, std::span<const std::uint8_t> bytes);

class TBitmap;
// EncodeBmp, then WriteFileReplacing.
void SaveBitmapToFile(const TBitmap& bitmap, const std::string& fileName);
