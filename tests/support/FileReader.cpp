/*
 * Reads a file through a binary stream, so that line ends and zero bytes arrive as stored; the
 * byte version converts the text version's result.
 */
#include "FileReader.h"

#include <fstream>
#include <iterator>

std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path)
{
    const std::string text = ReadFileText(path);
    return {text.begin(), text.end()};
}
