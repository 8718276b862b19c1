/*
 * Replaces a file's content with the given bytes, in binary mode so that no line end is
 * translated.
 */
#include "FileWriter.h"

#include <fstream>

void WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
