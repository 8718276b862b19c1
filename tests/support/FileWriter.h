#pragma once
// Putting a file in place for a test: an old picture, a file of a given content.

#include <cstdint>
#include <filesystem>
#include <vector>

// Creates or empties the file and writes the bytes.
void WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
