/*
 * Ties a uniquely named temporary directory to a function-local static, created at the first call.
 */
#include "BenchFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

struct TFolder {
    std::filesystem::path Path;
    TFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zarel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        Path = pattern;
    }
    ~TFolder()
    {
        // Passing an error_code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

} // namespace

const std::filesystem::path& BenchFolder()
{
    static const TFolder folder;
    return folder.Path;
}
