#pragma once
// Reading back what a test or a program under test wrote: the whole file, as text or as bytes.
// A file that cannot be read reads as empty, which the test's comparison then reports.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

std::string ReadFileText(const std::filesystem::path& path);
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);
