// The streaming replacing write with pieces of different sizes: 64 MiB written through
// TReplacingFile into a temporary folder and put in place (synced to the disk), as a graph file
// or a vector picture arrives in small pieces and a BMP in one.

#include "platform/graphics/TReplacingFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::size_t ContentSize = std::size_t{64} << 20;

const std::filesystem::path& Folder()
{
    struct TFolder {
        std::filesystem::path Path;
        TFolder()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "zarel-bench-XXXXXX").string();
            Path = mkdtemp(pattern.data());
        }
        ~TFolder() { std::filesystem::remove_all(Path); }
    };
    static const TFolder folder;
    return folder.Path;
}

void WriteInPieces(benchmark::State& state)
{
    const auto piece = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t> content(ContentSize, 'z');
    const std::string path = (Folder() / "Zarel20.graphml").string();
    for (auto _ : state) {
        TReplacingFile file(path);
        for (std::size_t at = 0; at < content.size(); at += piece)
            file.Write(std::span(content).subspan(at, piece));
        file.Commit();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ContentSize));
}

BENCHMARK(WriteInPieces)->Arg(16)->Arg(256)->Arg(4096)->Arg(1 << 20)->Arg(ContentSize)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
