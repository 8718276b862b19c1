#pragma once
// A folder of the benchmark's own for the files it writes, made on first use and removed with
// everything in it when the program ends.

#include <filesystem>

const std::filesystem::path& BenchFolder();
