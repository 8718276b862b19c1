/*
 * Ties a uniquely named folder to an object's lifetime: the constructor makes it or throws, and
 * the destructor removes it.
 */
#include "TTempDir.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

TTempDir::TTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zarel-test-XXXXXX").string();
    // Replaces the X's inside pattern itself, so the real name is known only after this call.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    Dir = pattern;
}

TTempDir::~TTempDir()
{
    std::error_code ignored;
    // Deleting entries needs write permission on their folder, so the owner's rights come back
    // first; errors are dropped because a destructor must not throw.
    std::filesystem::permissions(Dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(Dir, ignored);
}

std::vector<std::string> TTempDir::FileNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
