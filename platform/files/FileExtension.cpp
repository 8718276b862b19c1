/*
 * Compares a path's last bytes with the extension, folding case through tolower.
 */
#include "FileExtension.h"

#include <algorithm>
#include <cctype>

bool HasExtension(std::string_view path, std::string_view extension)
{
    // For a shorter path the unsigned subtraction below would wrap and substr throw.
    if (path.size() < extension.size())
        return false;
    const std::string_view tail = path.substr(path.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(), [](char a, char b) {
        // Passing tolower a negative char is undefined, hence the casts.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}
