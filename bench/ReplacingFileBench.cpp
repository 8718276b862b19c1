// The streaming replacing write with pieces of different sizes: 64 MiB written through
// TReplacingFile into a temporary folder and put in place (synced to the disk), as a graph file
// or a vector picture arrives in small pieces and a BMP in one.

#include "platform/files/TReplacingFile.h"
#include "support/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::size_t ContentSize = std::size_t{64} << 20;

void WriteInPieces(benchmark::State& state)
{
    const auto piece = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t> content(ContentSize, 'z');
    const std::string path = (BenchFolder() / "Zarel20.graphml").string();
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
