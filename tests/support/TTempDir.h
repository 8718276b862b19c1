#pragma once
// A fresh folder for one test, removed with everything in it when the test ends, even when the
// test took away its write permission.

#include <filesystem>
#include <string>
#include <vector>

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return Dir; }
    // The names of the files in the folder, sorted.
    std::vector<std::string> FileNames() const;

private:
    std::filesystem::path Dir;
};
