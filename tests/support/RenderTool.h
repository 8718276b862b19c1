#pragma once
// zarel-render run as a user runs it, from a shell in a given folder, its output caught.

#include <filesystem>
#include <string>

struct TRunResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// The arguments are shell words; prelude runs in the same shell first (a limit to set, say), and
// runner, shell words too, is put before the program (another user, a mount namespace).
TRunResult RunRender(const std::filesystem::path& cwd, const std::string& args, const std::string& prelude = "",
                     const std::string& runner = "");
// The same with a copy of the program elsewhere.
TRunResult RunRenderAt(const std::filesystem::path& program, const std::filesystem::path& cwd, const std::string& args);
